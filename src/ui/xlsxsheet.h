#pragma once

#include <QColor>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <stdexcept>

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

// A spreadsheet file that cannot be written: the text says why.
class XlsxError : public std::runtime_error
{
public:
    explicit XlsxError(const QString& text) : std::runtime_error(text.toStdString()) {}
    QString text() const { return QString::fromStdString(what()); }
};

// One worksheet of a new xlsx file, written through libxlsxwriter row after row: the library keeps
// only the row being written in memory, so 100,000 rows cost no more memory than ten. A row can no
// longer be written once a later one has been; the title rows come first.
//
// Cells take one of a few looks (a number format, a fill, a text colour); each distinct look is one
// format object of the file, made at its first use.
//
// Nothing is written to the path before close(); a sheet destroyed without close() leaves no file.
class XlsxSheet
{
public:
    enum class Kind
    {
        General,  // text, and numbers as Excel shows them by default
        Integer,  // whole numbers without an exponent however long
        Date,     // dd.mm.yyyy
        DateTime, // dd.mm.yyyy h:mm:ss
    };
    struct Look
    {
        Kind kind = Kind::General;
        QColor fill; // invalid: none
        QColor text; // invalid: the default
    };
    // A title over the header cells from (firstRow, firstColumn) to (lastRow, lastColumn), merged
    // when it covers more than one; rows are 0 or 1.
    struct Title
    {
        int firstRow = 0;
        int firstColumn = 0;
        int lastRow = 0;
        int lastColumn = 0;
        QString text;
    };

    // Throws XlsxError when the library cannot start a workbook.
    XlsxSheet(const QString& path, const QString& sheetName);
    ~XlsxSheet();
    XlsxSheet(const XlsxSheet&) = delete;
    XlsxSheet& operator=(const XlsxSheet&) = delete;

    // Width in Excel's units: characters of the default font.
    void setColumnWidth(int column, double characters);
    // The title rows, bold, framed and wrapped at blanks, each row as tall as its longest title
    // needs (three lines at most) in the widths set so far; before any other cell.
    void writeTitles(const QList<Title>& titles);
    void writeText(int row, int column, const QString& text, const Look& look);
    void writeNumber(int row, int column, double value, const Look& look);
    // Dates before 1900, which Excel cannot hold, are written as their text.
    void writeDateTime(int row, int column, const QDateTime& value, const Look& look);
    // An empty cell: written only when the look shows something (a fill).
    void writeBlank(int row, int column, const Look& look);
    // The rows above `rows` stay in place while the rest scrolls.
    void freezeRows(int rows);
    // Filter buttons on `headerRow` over the columns up to lastColumn and the rows down to lastRow.
    void setAutoFilter(int headerRow, int lastRow, int lastColumn);

    // Writes the file. Throws XlsxError with the reason when it cannot be written.
    void close();

    // The largest text a cell holds; longer texts are cut.
    static constexpr int maxTextLength = 32767;

private:
    lxw_format* format(const Look& look);
    // The lines each of the two title rows needs.
    QList<int> titleRowLines(const QList<Title>& titles) const;
    [[noreturn]] void fail(int error) const;

    lxw_workbook* m_book = nullptr;
    lxw_worksheet* m_sheet = nullptr;
    lxw_format* m_titleFormat = nullptr;
    QHash<quint64, lxw_format*> m_formats;
    QHash<int, double> m_widths; // characters, by column
};
