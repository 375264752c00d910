/*
 * Reads an xlsx file back for tests. The constructor loads the whole file and unzips every part
 * into m_parts, then parses the first worksheet and the styles part with QXmlStreamReader.
 * readSheet maps each cell reference to its type, raw value and style index, and records heights,
 * widths, merges, filter and frozen pane. readStyles turns the cellXfs list into fill, font colour
 * and format texts. The getters join the two, a cell's style index picking an entry of m_styles,
 * and a failure to open, unzip or find the two parts leaves its reason in m_error and skips
 * parsing.
 */
#include "common/xlsxcontent.h"

#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>
#include <QtEndian>
#include <zlib.h>

using namespace Qt::StringLiterals;

namespace {

// Zip headers store their numbers little-endian whatever the host's byte order, so fields are read
// through qFromLittleEndian.
quint32 at32(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<quint32>(data.constData() + offset);
}

quint16 at16(const QByteArray& data, qsizetype offset)
{
    return qFromLittleEndian<quint16>(data.constData() + offset);
}

QByteArray inflateRaw(const QByteArray& packed, qsizetype size)
{
    QByteArray result(size, Qt::Uninitialized);
    z_stream stream{};
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(packed.constData()));
    stream.avail_in = uInt(packed.size());
    stream.next_out = reinterpret_cast<Bytef*>(result.data());
    stream.avail_out = uInt(size);
    // Negative window bits tell zlib the input is raw deflate with no zlib header, the way zip
    // entries store it.
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK)
        return {};
    const int status = inflate(&stream, Z_FINISH);
    inflateEnd(&stream);
    // The buffer is sized from the central directory's uncompressed size, so the stream must end
    // exactly inside it; a stream that fails or needs more room gives an empty array.
    return status == Z_STREAM_END ? result : QByteArray();
}

// Every part of a zip file, found through its central directory (the local headers of a streamed
// zip do not carry the sizes).
QHash<QString, QByteArray> unzip(const QByteArray& zip, QString& error)
{
    QHash<QString, QByteArray> parts;
    // The end-of-central-directory record has a 22-byte fixed part, so a signature closer than
    // that to the end is rejected.
    const qsizetype end = zip.lastIndexOf(QByteArrayLiteral("PK\x05\x06"));
    if (end < 0 || end + 22 > zip.size()) {
        error = u"no end of central directory"_s;
        return parts;
    }
    // Offset 10 of that record holds the total entry count and offset 16 the start of the central
    // directory within the file.
    const int count = at16(zip, end + 10);
    qsizetype entry = at32(zip, end + 16);
    for (int i = 0; i < count; ++i) {
        // Each central entry has a 46-byte fixed part, then its name, extra field and comment.
        if (entry + 46 > zip.size() || at32(zip, entry) != 0x02014b50) {
            error = u"damaged central directory"_s;
            return parts;
        }
        const int method = at16(zip, entry + 10);
        const qsizetype packedSize = at32(zip, entry + 20);
        const qsizetype size = at32(zip, entry + 24);
        const int nameLength = at16(zip, entry + 28);
        const qsizetype local = at32(zip, entry + 42);
        const QString name = QString::fromUtf8(zip.mid(entry + 46, nameLength));
        // The data follows the local header's 30 fixed bytes and the local header's own name and
        // extra lengths, which are read there because its extra field need not match the central
        // one.
        const qsizetype data = local + 30 + at16(zip, local + 26) + at16(zip, local + 28);
        const QByteArray packed = zip.mid(data, packedSize);
        // Method 0 means stored, so the bytes are taken as they are; any other method goes to raw
        // inflate.
        parts.insert(name, method == 0 ? packed : inflateRaw(packed, size));
        // Steps over the fixed part, the name, the extra field (length at offset 30) and the
        // comment (length at offset 32).
        entry += 46 + nameLength + at16(zip, entry + 30) + at16(zip, entry + 32);
    }
    return parts;
}

QString columnName(int column)
{
    QString name;
    // Bijective base 26 over a 0-based column: 0 gives A and 25 gives Z. For 27, c = 28 yields B,
    // then c = 1 yields A, giving AB.
    for (int c = column + 1; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// "AB12" -> column 27 (0-based), row 12.
std::pair<int, int> cellPosition(const QString& cell)
{
    static const QRegularExpression form(u"^([A-Z]+)(\\d+)$"_s);
    const QRegularExpressionMatch match = form.match(cell);
    int column = 0;
    for (QChar letter : match.captured(1))
        column = column * 26 + (letter.unicode() - u'A' + 1);
    // A reference that does not match the pattern gives column -1 and row 0.
    return {column - 1, match.captured(2).toInt()};
}

} // namespace

XlsxContent::XlsxContent(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return;
    }
    m_parts = unzip(file.readAll(), m_error);
    if (!m_error.isEmpty())
        return;
    // The error lists the parts that were found, so a failed test shows what the file does hold.
    if (!m_parts.contains(u"xl/worksheets/sheet1.xml"_s) || !m_parts.contains(u"xl/styles.xml"_s)) {
        m_error = u"no sheet or no styles in "_s + m_parts.keys().join(u", "_s);
        return;
    }
    // Both parsers may set m_error; when both do, the styles' error is the one kept.
    readSheet(m_parts.value(u"xl/worksheets/sheet1.xml"_s));
    readStyles(m_parts.value(u"xl/styles.xml"_s));
}

void XlsxContent::readSheet(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // current holds the reference of the cell being read, so the text of a later v or t element
    // goes to that cell.
    QString current;
    bool inValue = false;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement()) {
            const auto name = reader.name();
            const auto attributes = reader.attributes();
            if (name == u"c") {
                current = attributes.value(u"r"_s).toString();
                Cell cell;
                // A cell without a t attribute is stored as "n"; a missing s attribute reads as
                // style 0.
                cell.type = attributes.hasAttribute(u"t"_s) ? attributes.value(u"t"_s).toString() : u"n"_s;
                cell.style = attributes.value(u"s"_s).toInt();
                m_cells.insert(current, cell);
                const auto [column, row] = cellPosition(current);
                m_lastRow = qMax(m_lastRow, row);
                m_lastColumn = qMax(m_lastColumn, column);
            } else if (name == u"v" || name == u"t") {
                // The value of an ordinary cell (v) and the text of an inline string (t) are both
                // collected, and text arriving in several pieces is appended.
                inValue = true;
            } else if (name == u"row" && attributes.hasAttribute(u"ht"_s)) {
                // Heights are kept only for rows that carry ht, keyed by the row's own number.
                m_heights.insert(attributes.value(u"r"_s).toInt(), attributes.value(u"ht"_s).toDouble());
            } else if (name == u"col") {
                // Widths keep document order, one per col element, and are not indexed by column.
                m_widths.append(attributes.value(u"width"_s).toDouble());
            } else if (name == u"pane" && attributes.value(u"state"_s) == u"frozen") {
                m_frozenAt = attributes.value(u"topLeftCell"_s).toString();
            } else if (name == u"autoFilter") {
                m_autoFilter = attributes.value(u"ref"_s).toString();
            } else if (name == u"mergeCell") {
                m_merged.append(attributes.value(u"ref"_s).toString());
            }
        } else if (reader.isEndElement() && (reader.name() == u"v" || reader.name() == u"t")) {
            inValue = false;
        } else if (reader.isCharacters() && inValue) {
            m_cells[current].value += reader.text();
        }
    }
    if (reader.hasError())
        m_error = reader.errorString();
}

void XlsxContent::readStyles(const QByteArray& xml)
{
    QXmlStreamReader reader(xml);
    // Formats 0 and 1 are preset; a built-in id that numFmts does not define comes back as
    // "builtin N".
    QHash<int, QString> formats{{0, u"General"_s}, {1, u"0"_s}};
    QStringList fonts;
    QStringList fills;
    QString section;
    while (!reader.atEnd()) {
        reader.readNext();
        if (!reader.isStartElement())
            continue;
        // A font or fill element adds an empty entry, and a color or fgColor inside fills the last
        // entry with its rgb. Each cellXfs xf then picks its fill, font and format by id, and an
        // id past the lists gives an empty text.
        const auto name = reader.name();
        const auto attributes = reader.attributes();
        // section remembers the last container opened and, since end tags are skipped, it lasts
        // until the next container starts. That is why cellStyleXfs, cellStyles and dxfs are
        // listed: their font, fill and xf elements must not count as fonts, fills or cellXfs.
        if (name == u"numFmts" || name == u"fonts" || name == u"fills" || name == u"borders" ||
            name == u"cellStyleXfs" || name == u"cellXfs" || name == u"cellStyles" || name == u"dxfs")
            section = name.toString();
        else if (name == u"numFmt")
            formats.insert(attributes.value(u"numFmtId"_s).toInt(),
                           attributes.value(u"formatCode"_s).toString());
        else if (name == u"font" && section == u"fonts")
            fonts.append(QString());
        else if (name == u"color" && section == u"fonts" && !fonts.isEmpty())
            fonts.last() = attributes.value(u"rgb"_s).toString();
        else if (name == u"fill" && section == u"fills")
            fills.append(QString());
        else if (name == u"fgColor" && section == u"fills" && !fills.isEmpty())
            fills.last() = attributes.value(u"rgb"_s).toString();
        else if (name == u"xf" && section == u"cellXfs")
            m_styles.append({fills.value(attributes.value(u"fillId"_s).toInt()),
                             fonts.value(attributes.value(u"fontId"_s).toInt()),
                             formats.value(attributes.value(u"numFmtId"_s).toInt(),
                                           u"builtin "_s + attributes.value(u"numFmtId"_s).toString())});
    }
    if (reader.hasError())
        m_error = reader.errorString();
}

XlsxContent::Style XlsxContent::styleOf(const QString& cell) const
{
    // A cell absent from the sheet, or one whose style index is past m_styles, gives empty texts.
    if (!m_cells.contains(cell))
        return {};
    return m_styles.value(m_cells.value(cell).style);
}

QString XlsxContent::type(const QString& cell) const
{
    return m_cells.value(cell).type;
}

QString XlsxContent::value(const QString& cell) const
{
    return m_cells.value(cell).value;
}

QString XlsxContent::fill(const QString& cell) const
{
    return styleOf(cell).fill;
}

QString XlsxContent::fontColour(const QString& cell) const
{
    return styleOf(cell).font;
}

QString XlsxContent::numberFormat(const QString& cell) const
{
    return styleOf(cell).format;
}

QString XlsxContent::row(int row) const
{
    QStringList values;
    // Missing cells give empty fields: with A1 "x", C1 "y" and C as the sheet's last column,
    // row(1) is "x||y".
    for (int column = 0; column <= m_lastColumn; ++column)
        values.append(value(columnName(column) + QString::number(row)));
    return values.join(u'|');
}
