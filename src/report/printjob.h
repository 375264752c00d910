#pragma once

#include "report/printserver.h"
#include "report/reportdocument.h"

#include <QString>

class QPrinter;

// Prints a built report on a printer that the print dialog set up: the pages that the printer's range
// selects, each placed on the printer's paper as placeOnPaper() places it. Returns what went wrong, for the
// user and naming the printer (or the file), or an empty text when the job went out.
//
// A job for a print queue goes out only while the print server still lists that queue; after it is sent,
// the printer's state and the print system's answer to the job are read, since the printer object reports
// a refused job in neither QPainter::end() nor its state on every platform.
QString printReport(const ReportDocument& document, QPrinter& printer, const PrintServer& server);
