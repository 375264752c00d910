/*
 * Turns the XML of a report template into a ReportTemplate and stops at the first thing it does
 * not expect. parseTemplate builds a TemplateParser over the bytes. Its parse reads the root
 * element, then walks the children through nextChild, handing <page> to readPage and each <band>
 * to readBand, which hands each <text> to readText. The attribute helpers read whatever element
 * the shared QXmlStreamReader stands on, so they must run before the reader moves past that
 * element's start tag. Every error goes through fail, which throws ReportError naming the origin
 * and the line.
 */
#include "report/templatereader.h"

#include "report/reporterror.h"
#include "report/textexpression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QXmlStreamReader>

using namespace Qt::StringLiterals;

namespace {

class TemplateParser
{
public:
    TemplateParser(const QByteArray& xml, const QString& origin) : m_xml(xml), m_origin(origin) {}

    ReportTemplate parse();

private:
    [[noreturn]] void fail(const QString& problem) const;
    void expectAttributes(const QStringList& allowed) const;
    QString required(const QString& name) const;
    double number(const QString& name, double fallback, bool isRequired = false) const;
    bool boolean(const QString& name, bool fallback) const;
    QList<double> numbers(const QString& name) const;
    bool nextChild(); // moves to the next child element; false at the end of the current element

    void readPage(PageSetup& page);
    ReportBand readBand(const ReportTemplate& report);
    ReportObject readText();

    QXmlStreamReader m_xml;
    QString m_origin;
    // Set from the root's font-family and font-size in parse, before any child is read; readText
    // copies it into each object and then applies the object's own font attributes.
    ReportFont m_defaultFont;
};

// The line is the reader's current position; readText reports expression errors with the object's
// start line instead, because by then the reader has moved on.
void TemplateParser::fail(const QString& problem) const
{
    throw ReportError(
        u"Шаблон отчёта «%1», строка %2: %3"_s.arg(m_origin).arg(m_xml.lineNumber()).arg(problem));
}

// Names are compared whole and case-sensitively, so a misspelt or upper-case attribute fails
// instead of being ignored.
void TemplateParser::expectAttributes(const QStringList& allowed) const
{
    for (const QXmlStreamAttribute& attribute : m_xml.attributes()) {
        if (!allowed.contains(attribute.name().toString()))
            fail(u"неизвестный атрибут «%1» у элемента <%2>"_s.arg(attribute.name(), m_xml.name()));
    }
}

// An attribute that is present but empty passes and yields an empty string.
QString TemplateParser::required(const QString& name) const
{
    if (!m_xml.attributes().hasAttribute(name))
        fail(u"у элемента <%1> нет атрибута «%2»"_s.arg(m_xml.name(), name));
    return m_xml.attributes().value(name).toString();
}

// A missing optional attribute gives the fallback; a present or required one is trimmed and
// parsed, so " 5 " gives 5 while "-1" or "abc" fail. When isRequired is true the fallback is never
// used.
double TemplateParser::number(const QString& name, double fallback, bool isRequired) const
{
    if (!isRequired && !m_xml.attributes().hasAttribute(name))
        return fallback;
    const QString text = required(name);
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    if (!ok || value < 0)
        fail(u"атрибут «%1» должен быть неотрицательным числом, а не «%2»"_s.arg(name, text));
    return value;
}

// Only the exact lower-case words are accepted: "True" or "1" fail. No return follows fail because
// fail is [[noreturn]].
bool TemplateParser::boolean(const QString& name, bool fallback) const
{
    if (!m_xml.attributes().hasAttribute(name))
        return fallback;
    const QString text = m_xml.attributes().value(name).toString();
    if (text == u"true"_s)
        return true;
    if (text == u"false"_s)
        return false;
    fail(u"атрибут «%1» должен быть true или false, а не «%2»"_s.arg(name, text));
}

// Splits on single spaces and skips empty parts, so "10  10 10 10" gives four values; a tab is not
// a separator. A missing attribute gives an empty list. The callers check the count.
QList<double> TemplateParser::numbers(const QString& name) const
{
    QList<double> values;
    const QString text = m_xml.attributes().value(name).toString();
    for (const QString& part : text.split(u' ', Qt::SkipEmptyParts)) {
        bool ok = false;
        // Appending before the check lets last() stand for this part.
        values.append(part.toDouble(&ok));
        if (!ok || values.last() < 0)
            fail(u"атрибут «%1»: «%2» не неотрицательное число"_s.arg(name, part));
    }
    return values;
}

// Comments and processing instructions fall to default and are skipped; only non-blank text
// between elements fails. It returns false at the end tag of the element being read, so each
// caller's loop consumes its own element up to that tag and the parent's next call continues after
// it. It also returns false when the reader stops on an error or at the end of input.
bool TemplateParser::nextChild()
{
    while (!m_xml.atEnd()) {
        switch (m_xml.readNext()) {
        case QXmlStreamReader::StartElement:
            return true;
        case QXmlStreamReader::EndElement:
            return false;
        case QXmlStreamReader::Characters:
            if (!m_xml.isWhitespace())
                fail(u"текст «%1» вне элемента <text>"_s.arg(m_xml.text().trimmed()));
            break;
        default:
            break;
        }
    }
    return false;
}

ReportTemplate TemplateParser::parse()
{
    ReportTemplate report;
    report.origin = m_origin;
    // Empty or malformed input both give false here; a reader error wins because it says more.
    if (!m_xml.readNextStartElement()) {
        if (m_xml.hasError())
            fail(m_xml.errorString());
        fail(u"файл пуст"_s);
    }
    if (m_xml.name() != u"report"_s)
        fail(u"корневой элемент должен быть <report>, а не <%1>"_s.arg(m_xml.name()));
    expectAttributes({u"version"_s, u"units"_s, u"font-family"_s, u"font-size"_s});
    // The version must be exactly "1", so "1.0" fails; units may be left out but, if given, must
    // be "mm".
    if (required(u"version"_s) != u"1"_s)
        fail(u"версия шаблона «%1» не поддерживается"_s.arg(m_xml.attributes().value(u"version"_s)));
    if (m_xml.attributes().hasAttribute(u"units"_s) && m_xml.attributes().value(u"units"_s) != u"mm"_s)
        fail(u"единицы «%1» не поддерживаются, только mm"_s.arg(m_xml.attributes().value(u"units"_s)));
    if (m_xml.attributes().hasAttribute(u"font-family"_s))
        m_defaultFont.family = m_xml.attributes().value(u"font-family"_s).toString();
    m_defaultFont.pointSize = number(u"font-size"_s, m_defaultFont.pointSize);

    bool hasPage = false;
    // <page> may stand before or after the bands; bands keep their file order.
    while (nextChild()) {
        if (m_xml.name() == u"page"_s) {
            if (hasPage)
                fail(u"второй элемент <page>"_s);
            readPage(report.page);
            hasPage = true;
        } else if (m_xml.name() == u"band"_s) {
            report.bands.append(readBand(report));
        } else {
            fail(u"неизвестный элемент <%1>"_s.arg(m_xml.name()));
        }
    }
    // nextChild also returns false when the reader stops on broken XML, so this tells that case
    // apart from the root's end tag.
    if (m_xml.hasError())
        fail(m_xml.errorString());
    if (!hasPage)
        fail(u"нет элемента <page>"_s);
    return report;
}

// Width and height are required; margins are optional and otherwise keep the PageSetup defaults.
void TemplateParser::readPage(PageSetup& page)
{
    expectAttributes({u"width"_s, u"height"_s, u"margins"_s});
    page.width = number(u"width"_s, 0, true);
    page.height = number(u"height"_s, 0, true);
    if (m_xml.attributes().hasAttribute(u"margins"_s)) {
        const QList<double> margins = numbers(u"margins"_s);
        if (margins.size() != 4)
            fail(u"атрибут «margins» — четыре числа: слева, сверху, справа, снизу"_s);
        page.marginLeft = margins[0];
        page.marginTop = margins[1];
        page.marginRight = margins[2];
        page.marginBottom = margins[3];
    }
    // Margins must leave a positive area: width 20 with left and right margins of 10 fails, since
    // 20 is not greater than 20. This also rejects a zero width or height.
    if (page.width <= page.marginLeft + page.marginRight || page.height <= page.marginTop + page.marginBottom)
        fail(u"поля не оставляют места на странице"_s);
    // <page> must be empty; the false return consumes its end tag.
    if (nextChild())
        fail(u"неизвестный элемент <%1> внутри <page>"_s.arg(m_xml.name()));
}

ReportBand TemplateParser::readBand(const ReportTemplate& report)
{
    static const QHash<QString, BandKind> kinds{{u"title"_s, BandKind::ReportTitle},
                                                {u"header"_s, BandKind::MasterHeader},
                                                {u"data"_s, BandKind::MasterData},
                                                {u"summary"_s, BandKind::ReportSummary},
                                                {u"footer"_s, BandKind::PageFooter}};
    expectAttributes({u"kind"_s, u"name"_s, u"height"_s, u"source"_s});
    ReportBand band;
    // Kept for later error messages about the band; this is the line of its start tag.
    band.line = int(m_xml.lineNumber());
    const QString kind = required(u"kind"_s);
    if (!kinds.contains(kind))
        fail(u"неизвестный вид полосы «%1»"_s.arg(kind));
    band.kind = kinds.value(kind);
    // Looks only at bands already appended, which parse does after each readBand returns, so a
    // second band of a kind is caught.
    if (report.band(band.kind))
        fail(u"вторая полоса вида «%1»"_s.arg(kind));
    band.name = m_xml.attributes().value(u"name"_s).toString();
    band.height = number(u"height"_s, 0, true);
    band.dataSource = m_xml.attributes().value(u"source"_s).toString();
    // source is required exactly for the data band and forbidden on every other kind; name is
    // optional and may stay empty.
    if (band.kind == BandKind::MasterData && band.dataSource.isEmpty())
        fail(u"у полосы данных нет атрибута «source»"_s);
    if (band.kind != BandKind::MasterData && !band.dataSource.isEmpty())
        fail(u"атрибут «source» бывает только у полосы данных"_s);
    while (nextChild()) {
        if (m_xml.name() != u"text"_s)
            fail(u"неизвестный элемент <%1>"_s.arg(m_xml.name()));
        band.objects.append(readText());
    }
    return band;
}

ReportObject TemplateParser::readText()
{
    expectAttributes({u"x"_s, u"y"_s, u"w"_s, u"h"_s, u"align"_s, u"valign"_s, u"frame"_s, u"frame-width"_s,
                      u"font-family"_s, u"size"_s, u"bold"_s, u"format"_s, u"wrap"_s, u"autowidth"_s,
                      u"stretch"_s, u"padding"_s});
    static const QHash<QString, HAlign> hAligns{
        {u"left"_s, HAlign::Left}, {u"center"_s, HAlign::Center}, {u"right"_s, HAlign::Right}};
    static const QHash<QString, VAlign> vAligns{
        {u"top"_s, VAlign::Top}, {u"center"_s, VAlign::Center}, {u"bottom"_s, VAlign::Bottom}};
    static const QHash<QString, Stretch> stretches{
        {u"none"_s, Stretch::None}, {u"grow"_s, Stretch::Grow}, {u"row"_s, Stretch::Row}};
    // A copy, used by choice and the direct reads below.
    const QXmlStreamAttributes attributes = m_xml.attributes();
    // A missing attribute gives the fallback; a present one must be one of the table's keys,
    // matched case-sensitively, so "Left" fails.
    auto choice = [&](const QString& name, const auto& table, auto fallback) {
        if (!attributes.hasAttribute(name))
            return fallback;
        const QString value = attributes.value(name).toString();
        if (!table.contains(value))
            fail(u"атрибут «%1»: неизвестное значение «%2»"_s.arg(name, value));
        return table.value(value);
    };

    ReportObject object;
    object.line = int(m_xml.lineNumber());
    object.x = number(u"x"_s, 0, true);
    object.y = number(u"y"_s, 0, true);
    object.width = number(u"w"_s, 0, true);
    object.height = number(u"h"_s, 0, true);
    object.hAlign = choice(u"align"_s, hAligns, HAlign::Left);
    object.vAlign = choice(u"valign"_s, vAligns, VAlign::Top);
    object.stretch = choice(u"stretch"_s, stretches, Stretch::None);
    // Only family and size come from the root; bold starts false for every object.
    object.font = m_defaultFont;
    if (attributes.hasAttribute(u"font-family"_s))
        object.font.family = attributes.value(u"font-family"_s).toString();
    object.font.pointSize = number(u"size"_s, object.font.pointSize);
    object.font.bold = boolean(u"bold"_s, false);
    object.format = attributes.value(u"format"_s).toString();
    object.wordWrap = boolean(u"wrap"_s, true);
    object.autoWidth = boolean(u"autowidth"_s, false);
    object.frameWidth = number(u"frame-width"_s, object.frameWidth);
    // Each letter sets the bit of its position in "LTRB": L gives 1, T 2, R 4, B 8, matching
    // FrameSide, so "LB" gives 9. A repeated letter changes nothing, a missing attribute leaves
    // FrameNone, and any other character, a blank included, fails.
    for (const QChar side : attributes.value(u"frame"_s)) {
        const int index = u"LTRB"_s.indexOf(side);
        if (index < 0)
            fail(u"атрибут «frame»: сторона «%1» не из L, T, R, B"_s.arg(side));
        object.frame |= (1u << index);
    }
    if (attributes.hasAttribute(u"padding"_s)) {
        const QList<double> padding = numbers(u"padding"_s);
        if (padding.size() != 2)
            fail(u"атрибут «padding» — два числа: по горизонтали и по вертикали"_s);
        object.paddingX = padding[0];
        object.paddingY = padding[1];
    }

    // The text is kept exactly, blanks included; a child element inside <text> becomes a reader
    // error. The call leaves the reader on the end tag, so the band's nextChild continues after
    // it.
    object.text = m_xml.readElementText(QXmlStreamReader::ErrorOnUnexpectedElement);
    if (m_xml.hasError())
        fail(m_xml.errorString());
    // Parsing here only checks the text; the segments are dropped. The error is re-thrown with the
    // origin and the object's start line.
    try {
        parseTextExpression(object.text);
    } catch (const ReportError& e) {
        throw ReportError(
            u"Шаблон отчёта «%1», строка %2: %3"_s.arg(m_origin).arg(object.line).arg(e.text()));
    }
    return object;
}

} // namespace

ReportTemplate parseTemplate(const QByteArray& xml, const QString& origin)
{
    return TemplateParser(xml, origin).parse();
}

// The isFile check comes first, so a missing path or a directory gives the "not found" message; a
// failed open adds the system's reason. The origin uses native separators, so messages show the
// path as the platform writes it.
ReportTemplate readTemplateFile(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile())
        throw ReportError(u"Не найден файл шаблона отчёта: %1"_s.arg(QDir::toNativeSeparators(path)));
    if (!file.open(QIODevice::ReadOnly))
        throw ReportError(u"Не удаётся прочитать файл шаблона отчёта %1: %2"_s.arg(
            QDir::toNativeSeparators(path), file.errorString()));
    return parseTemplate(file.readAll(), QDir::toNativeSeparators(path));
}
