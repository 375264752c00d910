#pragma once

#include "report/reportdatasource.h"
#include "report/reportdocument.h"
#include "report/reporttemplate.h"
#include "report/textmeasurer.h"

#include <QList>

// Lays a report out into pages: pure data, no painting.
//
// Order on the paper: the report title at the top of page 1; the master header once, right before the first
// data row (it moves to the next page with that row when the row does not fit below it, and it is not
// repeated on later pages); one master data band per row of its source; the report summary after the last
// row, on a new page when it does not fit; the page footer at the bottom of every page, its room reserved on
// every page.
//
// A band grows to its tallest Grow or Row object (never below its designed height), and every Row object
// then reaches the band's bottom, so the frames of a row line up. A band taller than the room of a whole
// page is cut at the page's bottom and named in ReportDocument::warnings.
//
// A source that no data band repeats is read at its first row; a source without rows gives empty values.
// [SUM(...)] adds the field over the rows that its data band placed before the object is laid out (the
// summary and the page footer see every row), each value rounded to kopecks, in 64-bit kopecks.
//
// Throws ReportError, naming the template's file and line, when the template uses a data source that is not
// given, a field that its source lacks, a sum over a band that is not the data band of that source, or a
// format that cannot be read; and when a summed value is not a number.
ReportDocument layoutReport(const ReportTemplate& report, const QList<const ReportDataSource*>& sources,
                            const TextMeasurer& measurer);
