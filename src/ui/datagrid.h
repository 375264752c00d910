#pragma once

#include "db/dataset.h"
#include "ui/finddialog.h"
#include "ui/griddelegate.h"
#include "ui/rowbadge.h"
#include "ui/rowmarks.h"

#include <QColor>
#include <QPointer>
#include <QTableView>
#include <QTimer>
#include <functional>

class GridHeader;
class GridIndicator;
class GridModel;

// One column of a DataGrid, configured by field name. Widths are pixels at 120 dots per inch, as
// the layouts give them; with fitted widths they are proportions.
struct GridColumn
{
    QString field;
    QString title = {}; // empty: the field name; "Upper|Lower" for a two-level title
    int width = 0;      // 0: the default width
    int maxWidth = 0;   // 0: no maximum (only used when widths are fitted)
    bool visible = true;
    bool readOnly = false;
    QColor background = {}; // invalid: the grid's own
};

// The data grid of every window: a table over a Dataset that keeps the view's current row and the
// dataset's cursor one and the same row (the dataset moving moves the view; a click moves the
// dataset). Sorting and filtering happen in the dataset, in memory:
//  - a click on a title sorts by that column, Ctrl+click adds it to the sort (see gridsort.h);
//  - the filter row's conditions go to Dataset::setFieldCondition, combined there with the
//    dataset's own filter text; a condition the dataset refuses tints its editor.
// Row marks (check boxes in the indicator column) are kept by row id; they are read in screen
// order and only for rows that pass the filter. Opening the dataset again clears them. Besides a
// click in a box (with Shift: the range from the box clicked last), Space toggles the current row's
// mark, Ctrl+A marks every row that passes the filters and Ctrl+Shift+A clears every mark; the
// context menu offers the last two.
//
// Keyboard: Tab and Shift+Tab leave the grid for the window's next or previous control (arrows,
// Home/End and the page keys move within); the filter row counts as part of the grid: Shift+Tab from
// the rows goes into it, Tab from it into the rows. A hidden column keeps no filter condition.
//
// Fields not named in setColumns() are hidden; named ones are shown in the order given. Before its
// dataset is first opened, the grid shows the titles of the columns it was given, without rows.
class DataGrid : public QTableView
{
    Q_OBJECT
public:
    enum class RowDeletion
    {
        Off,
        Confirm
    };
    // Called on every key press before the grid handles it; return true to consume the key,
    // false to let it take its ordinary effect. Exceptions are shown as the standard error message
    // and consume the key.
    using KeyHook = std::function<bool(QKeyEvent*)>;

    explicit DataGrid(QWidget* parent = nullptr);
    ~DataGrid() override;

    void setDataset(Dataset* dataset);
    Dataset* dataset() const { return m_dataset; }
    GridModel* gridModel() const { return m_model; }
    GridHeader* titleHeader() const { return m_header; }
    GridIndicator* indicator() const { return m_indicator; }

    // Columns.
    void setColumns(const QList<GridColumn>& columns);
    const QList<GridColumn>& columns() const { return m_columns; }
    void setColumnVisible(const QString& field, bool visible);
    void setColumnReadOnly(const QString& field, bool readOnly);
    bool isColumnReadOnly(const QString& field) const;
    // Multi-line titles: "Upper|Lower" on two levels, and titles that do not fit their columns
    // wrapped at blanks, the title row as tall as the tallest (see GridHeader). Off: one line each.
    void setMultiLineTitles(bool on);
    bool multiLineTitles() const;
    void setTwoLevelTitles(bool on) { setMultiLineTitles(on); } // the same switch, by its older name
    // Proportional widths that fill the viewport, each within its maximum; no horizontal scroll bar.
    // With multi-line titles, the designed proportions give way so that every title word fits
    // whole (as long as the viewport has room for that); proportions set by dragging do not.
    void setFitWidths(bool on);
    bool fitWidths() const { return m_fit; }
    void fitColumns();

    // Grid switches.
    // The ones that the program's list grids share, in one call: widths fitted to the grid, extended
    // selection, tool tips for texts that do not fit, columns that the user may move and resize.
    void useListSwitches();
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }
    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const;
    void setRecordNumbersVisible(bool on);
    void setRowMarksEnabled(bool on);
    void setMultiSelect(bool on);
    void setToolTipsEnabled(bool on);
    void setFindEnabled(bool on) { m_findEnabled = on; }
    void setColumnsMovable(bool on);
    void setColumnsResizable(bool on);
    void setIncrementalSearch(bool on) { m_incrementalSearch = on; }
    void setRowDeletion(RowDeletion deletion) { m_rowDeletion = deletion; }
    // Column lines drawn down to the bottom of the grid, also below the last row.
    void setColumnLinesToBottom(bool on);

    // Hooks.
    void setCellPainter(CellPainter painter);
    void setKeyHook(KeyHook hook) { m_keyHook = std::move(hook); }
    const CellPainter& cellPainter() const { return m_delegate->cellPainter(); }
    // A flag per row in the indicator column (see rowbadge.h).
    void setRowBadgeHook(RowBadgeHook hook);
    // "Экспорт в Excel (xlsx)...": the grid as the user sees it, colours included, into a file; the
    // name proposed starts with `exportName` (the tab or window when empty). Also Ctrl+E and the
    // context menu.
    void exportToExcel();
    void setExportName(const QString& name) { m_exportName = name; }

    // Filter row.
    void setFilterText(const QString& field, const QString& text); // applied at once
    QString filterText(const QString& field) const;
    void clearFilterRow();
    void focusFilterRow();

    // Row marks.
    QList<Dataset::RowId> markedRowIds() const;
    int markedCount() const;
    void clearMarks();
    void markAll();
    void setMarked(Dataset::RowId id, bool marked);
    bool isMarked(Dataset::RowId id) const { return m_marks.isMarked(id); }

    // Sorting as a title click does it.
    void sortByTitle(int field, bool addToSort);

    // Find.
    FindDialog* showFindDialog();
    bool findNext(const FindRequest& request);

Q_SIGNALS:
    void marksChanged();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    int fieldOf(const QString& name) const;
    const GridColumn* columnOf(int field) const;
    void applyColumns();
    // The configured columns' titles while the dataset has never been opened.
    void presetTitles();
    void applyEditability();
    void syncFromDataset();
    void onTitleClicked(int logical);
    void onFilterEdited(int logical, const QString& text);
    void onSectionResized(int logical, int oldSize, int newSize);
    void deleteCurrentRow();
    // The marking keys (Space, Ctrl+A, Ctrl+Shift+A); true when the key was one of them.
    bool markingKey(QKeyEvent* event);
    // Enter, Up or Down in a cell editor: the typed text is checked and written first, the editor
    // closed, and then the key is handled as if pressed on the grid (its key hook included).
    void finishEditByKey(QWidget* editor, int key, Qt::KeyboardModifiers modifiers);
    // A cell editor closed with a text that is no value of its field: say so and put the text back.
    void keepInvalidText(const QModelIndex& index, const QString& text);
    // Gives the focus to the window's next (or previous) control outside the grid; false when there is
    // none.
    bool focusOutside(bool next);
    // The column's caption as the user reads it (for messages).
    QString caption(int field) const;
    bool incrementalSearch(const QString& typed);
    int firstVisibleColumn() const;
    int maxWidthOf(int field) const;

    QPointer<Dataset> m_dataset;
    GridModel* m_model = nullptr;
    GridHeader* m_header;
    GridIndicator* m_indicator;
    GridDelegate* m_delegate;
    RowMarks m_marks;
    QList<GridColumn> m_columns;
    QHash<int, double> m_weights; // by field, after a user's resize
    QStringList m_appliedFields;  // the model's fields when the columns were last applied
    bool m_fit = false;
    bool m_fitting = false;
    bool m_syncing = false;
    bool m_readOnly = true;
    bool m_findEnabled = true;
    bool m_resizable = true;
    bool m_incrementalSearch = false;
    RowDeletion m_rowDeletion = RowDeletion::Off;
    bool m_linesToBottom = false;
    QString m_exportName;
    KeyHook m_keyHook;
    QPointer<FindDialog> m_findDialog;
    QString m_typed;
    QTimer m_typedReset;
};
