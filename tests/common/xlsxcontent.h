#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

// An xlsx file read back for a test, without any spreadsheet library: the zip container is opened
// with zlib and the first worksheet and the styles are read as XML, so that a test checks what Excel
// would find in the file. Cells are addressed as Excel does ("A1"); rows count from 1.
class XlsxContent
{
public:
    // Reads the file; error() says why when it cannot.
    explicit XlsxContent(const QString& path);

    QString error() const { return m_error; }
    // The parts of the container by name ("xl/worksheets/sheet1.xml", …).
    QStringList partNames() const { return m_parts.keys(); }
    QByteArray part(const QString& name) const { return m_parts.value(name); }

    // A cell's type as written ("inlineStr", "s", "n" for numbers, which carry no type), its value
    // as written (the text of a string, the digits of a number), its fill ("FFFF2F2F", empty for
    // none), its font colour (likewise) and its number format ("General", "0", "dd.mm.yyyy", …).
    // A cell the file does not hold gives empty texts.
    QString type(const QString& cell) const;
    QString value(const QString& cell) const;
    QString fill(const QString& cell) const;
    QString fontColour(const QString& cell) const;
    QString numberFormat(const QString& cell) const;
    // The values of a row from column A to the last column written, joined by "|".
    QString row(int row) const;
    int rowCount() const { return m_lastRow; }

    // The merged ranges ("B1:C1"), the filtered range ("A2:F5"), the first cell below and right of
    // the frozen panes ("A3"), and the column widths as written.
    QStringList merged() const { return m_merged; }
    QString autoFilter() const { return m_autoFilter; }
    QString frozenAt() const { return m_frozenAt; }
    QList<double> widths() const { return m_widths; }
    // A row's height in points as written; 0 when the row keeps Excel's default.
    double rowHeight(int row) const { return m_heights.value(row); }

private:
    struct Cell
    {
        QString type;
        QString value;
        int style = 0;
    };
    struct Style
    {
        QString fill;
        QString font;
        QString format;
    };
    void readSheet(const QByteArray& xml);
    void readStyles(const QByteArray& xml);
    Style styleOf(const QString& cell) const;

    QString m_error;
    QHash<QString, QByteArray> m_parts;
    QHash<QString, Cell> m_cells;
    QList<Style> m_styles;
    QStringList m_merged;
    QString m_autoFilter;
    QString m_frozenAt;
    QList<double> m_widths;
    QHash<int, double> m_heights;
    int m_lastRow = 0;
    int m_lastColumn = 0;
};
