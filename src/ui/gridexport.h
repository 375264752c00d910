#pragma once

#include "db/dataset.h"
#include "ui/griddelegate.h"
#include "ui/xlsxsheet.h"

#include <QColor>
#include <QList>
#include <QString>
#include <functional>

class DataGrid;

// What a DataGrid shows, written to an xlsx file as the user sees it:
//  - the visible columns in screen order, each as wide as on screen (Excel's characters from
//    pixels), with their titles; with multi-line titles on, "Upper|Lower" titles take two header
//    rows, one Upper merged over the run of adjacent columns sharing it and a single-level title
//    merged over both rows;
//  - the rows that pass the dataset's filters in its current order, or only the marked ones;
//  - integers and numbers as numbers, dates and date-times as dates in the grid's form
//    (dd.mm.yyyy, with the time unless it is midnight), Booleans as "Да"/"Нет", texts as texts;
//  - each cell's background and text colour as the grid paints them (the column's background,
//    then the painting hook) as its fill and font colour;
//  - the header rows frozen, with filter buttons on the lowest one.
//
// The grid is read when the export is made; the rows and their values when the file is written.
class GridExport
{
public:
    enum class Rows
    {
        All,
        Marked
    };
    // Called as rows are written, with the rows written so far and the total; false cancels.
    using Progress = std::function<bool(int written, int total)>;
    enum class Outcome
    {
        Written,
        Cancelled
    };
    struct Column
    {
        int field = -1;
        QString upper; // empty: a single-level title
        QString lower;
        int width = 0; // pixels on screen
        QColor background;
    };

    // The cells take the colours the grid paints them in: the columns' backgrounds, then the grid's
    // painting hook.
    explicit GridExport(const DataGrid& grid);

    const QList<Column>& columns() const { return m_columns; }
    int titleRows() const { return m_titleRows; }
    // Dataset positions of the rows exported, in screen order.
    QList<int> positions(Rows rows) const;
    // Excel's column width for a width in pixels.
    static double characters(int pixels);

    // Writes the file: into a temporary file beside `path`, which takes the place of `path` once
    // complete. Cancelled or failed, neither a partial file nor the temporary one is left, and an
    // existing file at `path` stays as it was. Throws XlsxError naming the file when it cannot be
    // written. `sheetName` is cut to Excel's 31 characters, without the characters Excel refuses.
    Outcome write(const QString& path, const QString& sheetName, Rows rows,
                  const Progress& progress = {}) const;

private:
    // Everything but the temporary file's handling; throws XlsxError with the reason alone.
    Outcome writeRows(const QString& file, const QString& sheetName, const QList<int>& exported,
                      const Progress& progress) const;
    void writeTitles(XlsxSheet& sheet) const;
    void writeRow(XlsxSheet& sheet, int row, int position) const;

    const Dataset* m_dataset = nullptr;
    QList<Dataset::RowId> m_marked;
    CellPainter m_colours;
    QList<Column> m_columns;
    int m_titleRows = 1;
};
