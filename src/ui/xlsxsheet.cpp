#include "ui/xlsxsheet.h"

#include <QFile>
#include <algorithm>
#include <cstdio>
#include <utility>
#include <xlsxwriter.h>

using namespace Qt::StringLiterals;

namespace {

lxw_color_t rgbOf(const QColor& colour)
{
    // The library reads 0 as "no colour" and has a value of its own for black.
    const lxw_color_t rgb = colour.rgb() & LXW_COLOR_MASK;
    return rgb == LXW_COLOR_UNSET ? lxw_color_t(LXW_COLOR_BLACK) : rgb;
}

// The look as one number: kind, then fill and text colour, each with a bit saying whether it is set.
quint64 lookKey(const XlsxSheet::Look& look)
{
    quint64 key = quint64(look.kind);
    if (look.fill.isValid())
        key |= (quint64(rgbOf(look.fill)) << 1 | 1) << 2;
    if (look.text.isValid())
        key |= (quint64(rgbOf(look.text)) << 1 | 1) << 28;
    return key;
}

QByteArray utf8(const QString& text)
{
    return text.left(XlsxSheet::maxTextLength).toUtf8();
}

constexpr double defaultWidth = 8.43; // Excel's column width when none is set
constexpr double pointsPerLine = 15;  // a line of the default font
constexpr int mostTitleLines = 3;

// The lines a title takes wrapped at blanks into a width of characters of the default font; bold
// letters are a little wider. A word longer than a line keeps a line of its own.
int titleLines(const QString& text, double characters)
{
    const double room = characters * 0.9;
    int lines = 1;
    double used = 0;
    for (const QString& word : text.split(u' ', Qt::SkipEmptyParts)) {
        if (used > 0 && used + 1 + word.size() > room) {
            ++lines;
            used = word.size();
        } else {
            used += (used > 0 ? 1 : 0) + word.size();
        }
    }
    return qMin(lines, mostTitleLines);
}

} // namespace

XlsxSheet::XlsxSheet(const QString& path, const QString& sheetName)
{
    // Constant memory: every row goes to a temporary file as soon as the next one starts.
    lxw_workbook_options options{};
    options.constant_memory = LXW_TRUE;
    m_book = workbook_new_opt(QFile::encodeName(path).constData(), &options);
    if (!m_book)
        throw XlsxError(u"недостаточно памяти"_s);
    m_sheet = workbook_add_worksheet(m_book, sheetName.isEmpty() ? nullptr : sheetName.toUtf8().constData());
    if (!m_sheet) // a name Excel would refuse: the library's own name instead
        m_sheet = workbook_add_worksheet(m_book, nullptr);
    m_titleFormat = workbook_add_format(m_book);
    format_set_bold(m_titleFormat);
    format_set_text_wrap(m_titleFormat);
    format_set_align(m_titleFormat, LXW_ALIGN_CENTER);
    format_set_align(m_titleFormat, LXW_ALIGN_VERTICAL_CENTER);
    format_set_border(m_titleFormat, LXW_BORDER_THIN);
}

XlsxSheet::~XlsxSheet()
{
    if (!m_book)
        return;
    // The library frees a workbook that was never closed without closing the temporary file of its
    // rows: every cancelled export would keep one file open.
    if (m_sheet && m_sheet->optimize_tmpfile) {
        fclose(m_sheet->optimize_tmpfile);
        m_sheet->optimize_tmpfile = nullptr;
    }
    lxw_workbook_free(m_book);
}

void XlsxSheet::setColumnWidth(int column, double characters)
{
    m_widths.insert(column, characters);
    worksheet_set_column(m_sheet, lxw_col_t(column), lxw_col_t(column), characters, nullptr);
}

QList<int> XlsxSheet::titleRowLines(const QList<Title>& titles) const
{
    QList<int> lines{1, 1};
    QList<std::pair<const Title*, int>> tall; // titles over both rows, with the lines they need
    for (const Title& title : titles) {
        double width = 0;
        for (int column = title.firstColumn; column <= title.lastColumn; ++column)
            width += m_widths.value(column, defaultWidth);
        const int needed = titleLines(title.text, width);
        if (title.firstRow == title.lastRow)
            lines[title.firstRow] = qMax(lines[title.firstRow], needed);
        else
            tall.append({&title, needed});
    }
    for (const auto& [title, needed] : tall)
        lines[title->lastRow] = qMax(lines[title->lastRow], needed - lines[title->firstRow]);
    return lines;
}

void XlsxSheet::writeTitles(const QList<Title>& titles)
{
    // Excel makes no row taller for a wrapped text in merged cells: the heights are given here.
    const QList<int> lines = titleRowLines(titles);
    const auto setHeight = [&](int row) {
        if (lines[row] > 1)
            worksheet_set_row(m_sheet, lxw_row_t(row), pointsPerLine * lines[row], nullptr);
    };
    setHeight(0);
    // Rows are written in order: a merge over both title rows writes its blank cell in the second
    // row, after which the first row takes no more cells. So every text of the first row is written
    // first; the two-row merges then only record their ranges and fill the second row.
    for (const Title& title : titles) {
        if (title.firstRow != 0)
            continue;
        const QByteArray text = utf8(title.text);
        if (title.lastRow == 0 && title.lastColumn > title.firstColumn)
            worksheet_merge_range(m_sheet, 0, lxw_col_t(title.firstColumn), 0, lxw_col_t(title.lastColumn),
                                  text.constData(), m_titleFormat);
        else
            worksheet_write_string(m_sheet, 0, lxw_col_t(title.firstColumn), text.constData(), m_titleFormat);
    }
    for (const Title& title : titles) {
        if (title.firstRow == title.lastRow)
            continue;
        worksheet_merge_range(m_sheet, lxw_row_t(title.firstRow), lxw_col_t(title.firstColumn),
                              lxw_row_t(title.lastRow), lxw_col_t(title.lastColumn),
                              utf8(title.text).constData(), m_titleFormat);
    }
    const bool twoRows =
        std::any_of(titles.cbegin(), titles.cend(), [](const Title& t) { return t.lastRow > 0; });
    if (twoRows)
        setHeight(1);
    for (const Title& title : titles) {
        if (title.firstRow > 0)
            worksheet_write_string(m_sheet, lxw_row_t(title.firstRow), lxw_col_t(title.firstColumn),
                                   utf8(title.text).constData(), m_titleFormat);
    }
}

lxw_format* XlsxSheet::format(const Look& look)
{
    if (look.kind == Kind::General && !look.fill.isValid() && !look.text.isValid())
        return nullptr;
    const quint64 key = lookKey(look);
    if (lxw_format* known = m_formats.value(key))
        return known;
    lxw_format* made = workbook_add_format(m_book);
    switch (look.kind) {
    case Kind::General:
        break;
    case Kind::Integer:
        format_set_num_format(made, "0");
        break;
    case Kind::Date:
        format_set_num_format(made, "dd.mm.yyyy");
        break;
    case Kind::DateTime:
        format_set_num_format(made, "dd.mm.yyyy h:mm:ss");
        break;
    }
    if (look.fill.isValid())
        format_set_bg_color(made, rgbOf(look.fill)); // a solid fill
    if (look.text.isValid())
        format_set_font_color(made, rgbOf(look.text));
    m_formats.insert(key, made);
    return made;
}

void XlsxSheet::writeText(int row, int column, const QString& text, const Look& look)
{
    worksheet_write_string(m_sheet, lxw_row_t(row), lxw_col_t(column), utf8(text).constData(), format(look));
}

void XlsxSheet::writeNumber(int row, int column, double value, const Look& look)
{
    worksheet_write_number(m_sheet, lxw_row_t(row), lxw_col_t(column), value, format(look));
}

void XlsxSheet::writeDateTime(int row, int column, const QDateTime& value, const Look& look)
{
    const QDate date = value.date();
    const QTime time = value.time();
    if (date.year() < 1900) {
        const char* form = look.kind == Kind::Date ? "dd.MM.yyyy" : "dd.MM.yyyy H:mm:ss";
        writeText(row, column, value.toString(QLatin1String(form)), {Kind::General, look.fill, look.text});
        return;
    }
    lxw_datetime stamp{date.year(), date.month(),  date.day(),
                       time.hour(), time.minute(), time.second() + time.msec() / 1000.0};
    worksheet_write_datetime(m_sheet, lxw_row_t(row), lxw_col_t(column), &stamp, format(look));
}

void XlsxSheet::writeBlank(int row, int column, const Look& look)
{
    // The library itself skips a blank cell without a format.
    worksheet_write_blank(m_sheet, lxw_row_t(row), lxw_col_t(column),
                          format({Kind::General, look.fill, look.text}));
}

void XlsxSheet::freezeRows(int rows)
{
    worksheet_freeze_panes(m_sheet, lxw_row_t(rows), 0);
}

void XlsxSheet::setAutoFilter(int headerRow, int lastRow, int lastColumn)
{
    worksheet_autofilter(m_sheet, lxw_row_t(headerRow), 0, lxw_row_t(lastRow), lxw_col_t(lastColumn));
}

void XlsxSheet::close()
{
    lxw_workbook* book = std::exchange(m_book, nullptr);
    const lxw_error error = workbook_close(book); // frees the workbook whatever the outcome
    if (error != LXW_NO_ERROR)
        fail(error);
}

void XlsxSheet::fail(int error) const
{
    QString reason;
    switch (lxw_error(error)) {
    case LXW_ERROR_CREATING_XLSX_FILE:
        reason = u"нет доступа к папке или к файлу"_s;
        break;
    case LXW_ERROR_CREATING_TMPFILE:
        reason = u"не удалось создать временный файл"_s;
        break;
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        reason = u"ошибка записи, возможно, на диске нет места"_s;
        break;
    default:
        reason = QString::fromUtf8(lxw_strerror(lxw_error(error)));
        break;
    }
    throw XlsxError(reason);
}
