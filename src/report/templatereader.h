#pragma once

#include "report/reporttemplate.h"

#include <QByteArray>
#include <QString>

// Reads a report template, an XML file in millimetres:
//
//   <report version="1" font-family="Arial" font-size="10">
//     <page width="290" height="210" margins="10 10 10 10"/>          margins: left top right bottom
//     <band kind="title|header|data|summary|footer" name="MasterData1" height="5" source="lines">
//       <text x="0" y="0" w="10" h="5" align="left|center|right" valign="top|center|bottom"
//             frame="LTRB" frame-width="0.26" font-family="Arial" size="8" bold="true"
//             format="%2.2n" wrap="false" autowidth="true" stretch="none|grow|row"
//             padding="0.5 0.25">[lines."Ном_пп"]</text>
//     </band>
//   </report>
//
// Page width and height are the paper as it lies when printed (290 × 210 is landscape). The text of a
// <text> element is kept exactly, blanks included. Every element and attribute not listed is an error, as
// is a second band of the same kind, a data band without a source, or a text expression that cannot be
// read; the message names the file and the line.

// Throws ReportError naming the path when the file is missing or unreadable, and for every error above.
ReportTemplate readTemplateFile(const QString& path);

// origin names the template in error messages.
ReportTemplate parseTemplate(const QByteArray& xml, const QString& origin);
