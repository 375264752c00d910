/*
 * Builds a report from a template file: reads it, lays it out over the data sources with the Qt
 * text measurer, and names the document after the file. Also composes the request form's template
 * paths from the folder set in site::reportDir.
 */
#include "report/reportengine.h"

#include "report/reportlayout.h"
#include "report/templatereader.h"
#include "report/textmeasurer.h"

#include "deficit_site.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

namespace {

const QString requestFormFileName = u"Печать_Заявки.xml"_s;

QString templateFolder()
{
    return QString::fromUtf8(site::reportDir);
}

} // namespace

ReportDocument buildReport(const QString& templatePath, const QList<const ReportDataSource*>& sources)
{
    const ReportTemplate report = readTemplateFile(templatePath);
    const QtTextMeasurer measurer;
    ReportDocument document = layoutReport(report, sources, measurer);
    // completeBaseName drops only the last suffix, so "Печать_Заявки.xml" gives the title
    // "Печать_Заявки".
    document.title = QFileInfo(templatePath).completeBaseName();
    return document;
}

QString requestFormTemplatePath()
{
    return QDir(templateFolder()).filePath(requestFormFileName);
}

QString debugRequestFormTemplatePath()
{
    return QDir(templateFolder()).filePath(u"Debug/"_s + requestFormFileName);
}
