/*
 * Writes what a DataGrid shows into an xlsx sheet through XlsxSheet. The constructor takes a
 * snapshot of the grid: its visible columns in screen order with their titles, widths and column
 * backgrounds, and the ids of its marked rows. Later, write() turns the chosen rows into dataset
 * positions and reserves a temporary file beside the target. writeRows() then fills that file in
 * this order: column widths, titles (writeTitles()), one writeRow() per row, frozen header rows
 * and the auto filter. Only a complete file replaces the target, by a rename, and a false answer
 * from the progress callback stops the export.
 */
#include "ui/gridexport.h"

#include "ui/datagrid.h"
#include "ui/gridheader.h"
#include "ui/gridmodel.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryFile>
#include <tuple>

using namespace Qt::StringLiterals;

namespace {

// Rows written between progress calls; with 1200 rows the callback sees 0, 500, 1000 and then
// 1200.
constexpr int rowsPerProgressCall = 500;

// Linear search of the grid's column settings by field name; an unmatched field yields an invalid
// QColor, meaning no column background.
QColor backgroundOf(const DataGrid& grid, const QString& field)
{
    for (const GridColumn& column : grid.columns()) {
        if (column.field == field)
            return column.background;
    }
    return {};
}

// Number, Boolean and Text fall through to the General format; only integers, dates and date-times
// get a kind of their own.
XlsxSheet::Kind kindOf(FieldKind kind)
{
    switch (kind) {
    case FieldKind::Integer:
        return XlsxSheet::Kind::Integer;
    case FieldKind::Date:
        return XlsxSheet::Kind::Date;
    case FieldKind::DateTime:
        return XlsxSheet::Kind::DateTime;
    case FieldKind::Number:
    case FieldKind::Boolean:
    case FieldKind::Text:
        break;
    }
    return XlsxSheet::Kind::General;
}

// The path is shown with the platform's own separators, so the message matches what the user typed
// or picked.
QString cannotWrite(const QString& path, const QString& reason)
{
    return u"Не удалось записать файл «%1»: %2."_s.arg(QDir::toNativeSeparators(path), reason);
}

QString excelSheetName(const QString& name)
{
    // Removes the listed characters, cuts to 31, then trims; trimming after the cut can leave
    // fewer than 31, e.g. a name whose 31st character is a blank.
    static const QRegularExpression refused(u"[\\[\\]:*?/\\\\]"_s);
    return QString(name).remove(refused).left(31).trimmed();
}

} // namespace

GridExport::GridExport(const DataGrid& grid) : m_dataset(grid.dataset()), m_colours(grid.cellPainter())
{
    // Without an open dataset no columns are kept and one title row stays, so write() produces a
    // sheet with neither columns nor rows.
    if (!m_dataset || !m_dataset->isOpen())
        return;
    m_marked = grid.markedRowIds();
    const GridHeader& header = *grid.titleHeader();
    for (int visual = 0; visual < header.count(); ++visual) {
        // Visual slots map to logical sections, so a column moved on screen keeps its screen place
        // in the file.
        const int field = header.logicalIndex(visual);
        // Hidden sections and sections past the dataset's last field are not exported.
        if (header.isSectionHidden(field) || field >= m_dataset->fieldCount())
            continue;
        Column column;
        column.field = field;
        const QString title = grid.gridModel()->title(field);
        if (grid.multiLineTitles())
            std::tie(column.upper, column.lower) = GridHeader::splitTitle(title);
        else
            column.lower = title;
        column.width = header.sectionSize(field);
        column.background = backgroundOf(grid, m_dataset->field(field).name);
        // One two-level title is enough to give every column two header rows.
        if (!column.upper.isEmpty())
            m_titleRows = 2;
        m_columns.append(column);
    }
}

double GridExport::characters(int pixels)
{
    // Excel's rule for its default font at 96 dots per inch: 7 pixels a character and 5 of padding.
    return qMax(1.0, (pixels - 5) / 7.0);
}

QList<int> GridExport::positions(Rows rows) const
{
    QList<int> result;
    if (!m_dataset || !m_dataset->isOpen())
        return result;
    // Marked rows follow the order of the stored ids; an id whose row has no position any more
    // (negative) is dropped.
    if (rows == Rows::Marked) {
        for (Dataset::RowId id : m_marked) {
            if (const int position = m_dataset->positionOf(id); position >= 0)
                result.append(position);
        }
        return result;
    }
    // All rows are positions 0 to recordCount-1, the dataset's current order.
    result.reserve(m_dataset->recordCount());
    for (int position = 0; position < m_dataset->recordCount(); ++position)
        result.append(position);
    return result;
}

// Each title is {first row, first column, last row, last column, text}. With two title rows and
// columns X, A|B, A|C, D: X spans rows 0–1 in column 0, A spans row 0 over columns 1–2, B and C
// sit in row 1, and D spans rows 0–1 in column 3.
void GridExport::writeTitles(XlsxSheet& sheet) const
{
    QList<XlsxSheet::Title> titles;
    const int last = m_titleRows - 1;
    for (int first = 0; first < m_columns.size();) {
        const Column& column = m_columns[first];
        if (column.upper.isEmpty()) {
            titles.append({0, first, last, first, column.lower});
            ++first;
            continue;
        }
        int end = first;
        // Only adjacent columns sharing the Upper join one run; the same Upper further right
        // starts a new merged title.
        while (end + 1 < m_columns.size() && m_columns[end + 1].upper == column.upper)
            ++end;
        titles.append({0, first, 0, end, column.upper});
        for (int c = first; c <= end; ++c)
            titles.append({1, c, 1, c, m_columns[c].lower});
        first = end + 1;
    }
    sheet.writeTitles(titles);
}

void GridExport::writeRow(XlsxSheet& sheet, int row, int position) const
{
    for (int c = 0; c < m_columns.size(); ++c) {
        const Column& column = m_columns[c];
        const FieldKind kind = m_dataset->field(column.field).kind;
        // The column background is the default fill; the painting hook, when set, may change both
        // colours for this row position and field.
        CellColours colours{column.background, {}};
        if (m_colours)
            m_colours(position, column.field, colours);
        const XlsxSheet::Look look{kindOf(kind), colours.background, colours.text};
        const QVariant value = m_dataset->valueAt(position, column.field);
        // Null values become blank cells that still carry the look, so fills show on empty cells
        // too.
        if (value.isNull()) {
            sheet.writeBlank(row, c, look);
            continue;
        }
        switch (kind) {
        case FieldKind::Integer:
            sheet.writeNumber(row, c, double(value.toLongLong()), look);
            break;
        case FieldKind::Number:
            sheet.writeNumber(row, c, value.toDouble(), look);
            break;
        case FieldKind::Boolean:
            sheet.writeText(row, c, value.toBool() ? u"Да"_s : u"Нет"_s, look);
            break;
        case FieldKind::Date:
            // A date is written as the date-time at the start of its day; the Date kind formats it
            // without a time.
            sheet.writeDateTime(row, c, value.toDate().startOfDay(), look);
            break;
        case FieldKind::DateTime: {
            const QDateTime stamp = value.toDateTime();
            // As the grid shows it: a date-time at midnight is a plain date.
            const bool midnight = stamp.time() == QTime(0, 0);
            sheet.writeDateTime(row, c, stamp,
                                midnight ? XlsxSheet::Look{XlsxSheet::Kind::Date, look.fill, look.text}
                                         : look);
            break;
        }
        case FieldKind::Text:
            sheet.writeText(row, c, value.toString(), look);
            break;
        }
    }
}

GridExport::Outcome GridExport::writeRows(const QString& file, const QString& sheetName,
                                          const QList<int>& exported, const Progress& progress) const
{
    XlsxSheet sheet(file, excelSheetName(sheetName));
    for (int c = 0; c < m_columns.size(); ++c)
        sheet.setColumnWidth(c, characters(m_columns[c].width));
    writeTitles(sheet);
    const int total = int(exported.size());
    if (progress && !progress(0, total))
        return Outcome::Cancelled;
    for (int i = 0; i < total; ++i) {
        // Data starts just under the titles: with two title rows, exported[0] goes to sheet row 2.
        writeRow(sheet, m_titleRows + i, exported[i]);
        if (progress && (i + 1) % rowsPerProgressCall == 0 && !progress(i + 1, total))
            return Outcome::Cancelled;
    }
    // Made even when total is a multiple of 500, so with 1000 rows the callback sees 1000 twice.
    if (progress && !progress(total, total))
        return Outcome::Cancelled;
    sheet.freezeRows(m_titleRows);
    if (!m_columns.isEmpty())
        sheet.setAutoFilter(m_titleRows - 1, m_titleRows - 1 + total, int(m_columns.size()) - 1);
    sheet.close();
    return Outcome::Written;
}

GridExport::Outcome GridExport::write(const QString& path, const QString& sheetName, Rows rows,
                                      const Progress& progress) const
{
    // Positions are resolved before any file is touched.
    const QList<int> exported = positions(rows);
    const QFileInfo target(path);
    // Reserved under a name of its own in the target's folder: the rename at the end then stays on
    // one file system, and a folder that takes no file is known before any row is written.
    QString partial;
    {
        QTemporaryFile reserve(target.absolutePath() + u"/."_s + target.completeBaseName() +
                               u"_XXXXXX.part"_s);
        // Kept when QTemporaryFile closes it at the end of the block, so XlsxSheet can open the
        // path itself; the guard below does the removal instead.
        reserve.setAutoRemove(false);
        if (!reserve.open())
            throw XlsxError(cannotWrite(path, u"папка не найдена или закрыта для записи"_s));
        partial = reserve.fileName();
    }
    // Removes the partial file on every return or throw, cancellation included, until it is
    // dismissed after the rename.
    auto removePartial = qScopeGuard([&] { QFile::remove(partial); });

    try {
        if (writeRows(partial, sheetName, exported, progress) == Outcome::Cancelled)
            return Outcome::Cancelled;
    } catch (const XlsxError& error) {
        // Adds the target path to the bare reason writeRows() throws.
        throw XlsxError(cannotWrite(path, error.text()));
    }
    // QFile::rename does not overwrite an existing file, so the old one is removed first; a file
    // held open elsewhere fails here and keeps its contents.
    if (QFile::exists(path) && !QFile::remove(path))
        throw XlsxError(
            u"Не удалось заменить файл «%1»: он открыт в другой программе или защищён от записи."_s.arg(
                QDir::toNativeSeparators(path)));
    if (!QFile::rename(partial, path))
        throw XlsxError(cannotWrite(path, u"файл не удалось переименовать"_s));
    removePartial.dismiss();
    return Outcome::Written;
}
