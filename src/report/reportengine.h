#pragma once

#include "report/reportdatasource.h"
#include "report/reportdocument.h"

#include <QList>
#include <QString>

// Reads the template file anew and lays it out over the data sources with the real text measurer.
// Throws ReportError naming the path for a missing file, and naming the problem for a template that cannot
// be read or built (a field that its source lacks); nothing is half-built.
ReportDocument buildReport(const QString& templatePath, const QList<const ReportDataSource*>& sources);

// Where the request form's templates lie: the site's template folder, fixed when the program is built.
// Both are fixed when the program is built; nothing configures them at run time.
QString requestFormTemplatePath();      // <template folder>/Печать_Заявки.xml
QString debugRequestFormTemplatePath(); // <template folder>/Debug/Печать_Заявки.xml
