/*
 * A table view over a Dataset, reached through a GridModel. It has its own header for titles, the
 * filter row and sorting, an indicator column for row marks, numbers and badges, and a delegate
 * for editing and cell colours. The column list given by setColumns orders, titles, hides and
 * sizes the fields, and it is applied again after a model reset only when the field names have
 * changed. In fit mode, columnfit shares the viewport's width among the columns. The dataset's
 * current row is the one that counts: syncFromDataset moves the view to it, currentChanged moves
 * the dataset, and m_syncing stops each from echoing the other.
 */
#include "ui/datagrid.h"

#include "db/dberror.h"
#include "ui/columnfit.h"
#include "ui/entrycheck.h"
#include "ui/exporttoexcel.h"
#include "ui/gridheader.h"
#include "ui/gridindicator.h"
#include "ui/gridmodel.h"
#include "ui/gridsort.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/services.h"
#include "ui/uihelpers.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QScopedValueRollback>
#include <QScrollBar>

using namespace Qt::StringLiterals;

namespace {
// The width, at 120 dpi, of a column that gives none; ui::px converts it for the screen.
constexpr int defaultWidthAt120Dpi = 64;
// Also used as the header's minimum section size and as the floor for fitted and neighbour widths.
constexpr int minimumColumnWidth = 8;
} // namespace

DataGrid::DataGrid(QWidget* parent)
    : QTableView(parent), m_header(new GridHeader(this)), m_indicator(new GridIndicator(&m_marks, this)),
      m_delegate(new GridDelegate(this))
{
    setHorizontalHeader(m_header);
    setVerticalHeader(m_indicator);
    setItemDelegate(m_delegate);
    // 100,000 rows: one fixed row height, no wrapping, nothing sized from contents.
    m_indicator->setDefaultSectionSize(fontMetrics().height() + 6);
    m_header->setMinimumSectionSize(minimumColumnWidth);
    setWordWrap(false);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    // Tab leaves the grid, as in every other control: walking 24,000 cells is nobody's way out.
    setTabKeyNavigation(false);

    // The current row stays highlighted when another control has the focus.
    QPalette colours = palette();
    colours.setColor(QPalette::Inactive, QPalette::Highlight,
                     colours.color(QPalette::Active, QPalette::Highlight));
    colours.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     colours.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(colours);

    connect(m_header, &QHeaderView::sectionClicked, this, &DataGrid::onTitleClicked);
    connect(m_header, &GridHeader::filterEdited, this, &DataGrid::onFilterEdited);
    connect(m_header, &QHeaderView::sectionResized, this, &DataGrid::onSectionResized);
    // The header moves its contents along with the view's horizontal scrolling.
    connect(horizontalScrollBar(), &QScrollBar::valueChanged, m_header, &GridHeader::reposition);
    connect(m_indicator, &GridIndicator::markToggled, this, &DataGrid::marksChanged);
    connect(m_delegate, &GridDelegate::editorKeyPressed, this, &DataGrid::finishEditByKey);
    connect(m_delegate, &GridDelegate::invalidText, this, &DataGrid::keepInvalidText);

    // The prefix typed for incremental search is dropped 1.5 s after the last key.
    m_typedReset.setSingleShot(true);
    m_typedReset.setInterval(1500);
    connect(&m_typedReset, &QTimer::timeout, this, [this] { m_typed.clear(); });
}

DataGrid::~DataGrid() = default;

void DataGrid::setDataset(Dataset* dataset)
{
    // Cutting the old dataset's connections keeps its scrolls and resets from driving this view.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    // The old model is deleted only after setModel has replaced it, so the view never holds a
    // deleted model.
    GridModel* old = m_model;
    m_dataset = dataset;
    m_model = dataset ? new GridModel(dataset, this) : nullptr;
    // Marks and the applied field list belong to the old dataset, so they are cleared.
    m_marks.clear();
    m_appliedFields.clear();
    setModel(m_model);
    delete old;
    m_header->setDataset(dataset);
    m_indicator->setDataset(dataset);
    m_delegate->setDataset(dataset);
    if (!dataset)
        return;
    // The new model takes the read-only setting that was already in force.
    m_model->setEditable(!m_readOnly);

    connect(dataset, &Dataset::afterScroll, this, &DataGrid::syncFromDataset);
    // After the error is shown, syncing puts the view back on the dataset's row.
    connect(m_model, &DatasetModel::editRefused, this, [this](const QString& text) {
        ui::showError(messages(), text);
        syncFromDataset();
    });
    connect(dataset, &Dataset::stateChanged, m_indicator->viewport(), qOverload<>(&QWidget::update));
    // The reopened rows show more than the user filtered for: say so rather than let it pass unseen.
    connect(dataset, &Dataset::filterDropped, this, [](const QString& condition, const QString& reason) {
        ui::showError(messages(), u"Условие отбора «%1» снято: %2"_s.arg(condition, reason));
    });
    // Row ids are renewed by every open: old marks would point at unrelated rows.
    auto dropMarks = [this] {
        if (m_marks.isEmpty())
            return;
        m_marks.clear();
        Q_EMIT marksChanged();
    };
    connect(dataset, &Dataset::afterOpen, this, dropMarks);
    connect(dataset, &Dataset::afterClose, this, dropMarks);
    // These run after the view's own handling of the same signals (connected in setModel).
    connect(m_model, &QAbstractItemModel::modelReset, this, [this] {
        // Columns are applied again only when the field names differ from the last applied ones. A
        // reset that keeps the same fields therefore keeps the columns the user moved and sized.
        if (m_model->fieldNames() != m_appliedFields)
            applyColumns();
        syncFromDataset();
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] {
        m_header->viewport()->update();
        syncFromDataset();
    });
    // Titles are preset before the columns are applied, so a closed dataset still shows its titled
    // columns.
    presetTitles();
    applyColumns();
    syncFromDataset();
}

int DataGrid::fieldOf(const QString& name) const
{
    if (!m_dataset)
        return -1;
    // While the dataset is closed, fields are looked up among the model's preset names (see
    // presetTitles).
    return m_dataset->isOpen() ? m_dataset->fieldIndex(name) : int(m_model->fieldNames().indexOf(name));
}

const GridColumn* DataGrid::columnOf(int field) const
{
    // Returns null for an index outside the model's fields, and for a field the column list does
    // not name.
    if (!m_model || field < 0 || field >= m_model->fieldNames().size())
        return nullptr;
    const QString& name = m_model->fieldNames()[field];
    for (const GridColumn& column : m_columns) {
        if (column.field == name)
            return &column;
    }
    return nullptr;
}

int DataGrid::maxWidthOf(int field) const
{
    const GridColumn* column = columnOf(field);
    // Returns 0 for no maximum; otherwise converts the 120 dpi maximum to screen pixels.
    return column && column->maxWidth > 0 ? ui::px(column->maxWidth) : 0;
}

void DataGrid::setColumns(const QList<GridColumn>& columns)
{
    m_columns = columns;
    // A new column list drops the proportions the user set by dragging.
    m_weights.clear();
    presetTitles();
    applyColumns();
}

void DataGrid::presetTitles()
{
    // Only a closed dataset that has a column list gets preset names; an open dataset supplies its
    // own fields.
    if (!m_model || m_dataset->isOpen() || m_columns.isEmpty())
        return;
    QStringList names;
    for (const GridColumn& column : std::as_const(m_columns))
        names << column.field;
    m_model->presetFields(names);
}

void DataGrid::applyColumns()
{
    if (!m_model)
        return;
    const int count = m_model->columnCount();
    // Recorded even when there are no columns, so the modelReset check compares against it.
    m_appliedFields = m_model->fieldNames();
    if (count == 0)
        return;
    // m_fitting stays set for the whole pass, so sectionResized signals from the moves and resizes
    // below are not taken for user drags. The rollback restores it on every return.
    const QScopedValueRollback fitting(m_fitting, true);
    int visual = 0;
    for (const GridColumn& column : std::as_const(m_columns)) {
        const int field = fieldOf(column.field);
        if (field < 0)
            continue;
        // Each listed field is moved to the next visual place, in list order. For example, a list
        // B, A over fields A, B, C puts B at 0 and A at 1, and C follows them.
        m_header->moveSection(m_header->visualIndex(field), visual++);
    }
    for (int field = 0; field < count; ++field) {
        const GridColumn* column = columnOf(field);
        // With an empty column list every field shows; with a list, fields not in it are hidden.
        const bool listed = column || m_columns.isEmpty();
        // Every field's title is set again: the fields may stand elsewhere than last time.
        m_model->setTitle(field, column ? column->title : QString());
        m_model->setFieldReadOnly(field, column && column->readOnly);
        m_delegate->setColumnBackground(field, column ? column->background : QColor());
        m_header->setSectionHidden(field, !listed || (column && !column->visible));
        m_header->setSectionResizeMode(field, m_resizable ? QHeaderView::Interactive : QHeaderView::Fixed);
        const int width = column && column->width > 0 ? column->width : defaultWidthAt120Dpi;
        const int maxWidth = maxWidthOf(field);
        // The width is capped at the maximum. For example, a width of 200 with a maximum of 150
        // gives px(150).
        m_header->resizeSection(field, maxWidth > 0 ? qMin(ui::px(width), maxWidth) : ui::px(width));
    }
    m_header->reposition();
    fitColumns();
    syncFromDataset(); // the current cell may have been in a column that is now hidden
}

void DataGrid::setColumnVisible(const QString& name, bool visible)
{
    // A condition on a column nobody sees would hide rows without a trace.
    if (!visible && !filterText(name).isEmpty())
        setFilterText(name, QString());
    for (GridColumn& column : m_columns) {
        if (column.field == name)
            column.visible = visible;
    }
    const int field = fieldOf(name);
    if (field < 0)
        return;
    {
        // Only the hiding runs under m_fitting; fitColumns then sets its own scope.
        const QScopedValueRollback fitting(m_fitting, true);
        m_header->setSectionHidden(field, !visible);
    }
    m_header->reposition();
    fitColumns();
    syncFromDataset();
}

void DataGrid::setColumnReadOnly(const QString& name, bool readOnly)
{
    for (GridColumn& column : m_columns) {
        if (column.field == name)
            column.readOnly = readOnly;
    }
    if (m_model && fieldOf(name) >= 0)
        m_model->setFieldReadOnly(fieldOf(name), readOnly);
}

bool DataGrid::isColumnReadOnly(const QString& name) const
{
    return m_model && fieldOf(name) >= 0 && m_model->isFieldReadOnly(fieldOf(name));
}

void DataGrid::setMultiLineTitles(bool on)
{
    m_header->setMultiLineTitles(on);
    updateGeometries();
}

bool DataGrid::multiLineTitles() const
{
    return m_header->multiLineTitles();
}

void DataGrid::setFitWidths(bool on)
{
    m_fit = on;
    setHorizontalScrollBarPolicy(on ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
    fitColumns();
}

void DataGrid::fitColumns()
{
    // Works only in fit mode, and only once a model has columns.
    if (!m_fit || !m_model || m_model->columnCount() == 0)
        return;
    QList<int> fields;
    QList<columnfit::Column> specs;
    for (int field = 0; field < m_model->columnCount(); ++field) {
        const GridColumn* column = columnOf(field);
        const int width = column && column->width > 0 ? column->width : defaultWidthAt120Dpi;
        fields.append(field);
        // Designed proportions give way so that wrapped titles keep their words whole; proportions
        // the user has set by dragging are the user's to keep.
        const int least = m_weights.isEmpty() ? m_header->wholeWordsWidth(field) : 0;
        // The weight is the width the user dragged, if there is one, else the designed width in
        // pixels. A hidden section is passed as invisible, so it gets no room.
        specs.append({m_weights.value(field, ui::px(width)), maxWidthOf(field),
                      !m_header->isSectionHidden(field), least});
    }
    // Shares the viewport's width, so a vertical scroll bar's width is already taken off.
    const QList<int> widths = columnfit::fit(viewport()->width(), specs, minimumColumnWidth);
    const QScopedValueRollback fitting(m_fitting, true);
    for (int i = 0; i < fields.size(); ++i) {
        // Hidden columns are not resized and keep their old width.
        if (specs[i].visible)
            m_header->resizeSection(fields[i], widths[i]);
    }
}

void DataGrid::onSectionResized(int logical, int oldSize, int newSize)
{
    // Resizes made by the grid itself, and every resize outside fit mode, stand as they are.
    if (m_fitting || !m_fit || m_header->isSectionHidden(logical))
        return;
    // The user dragged a divider: the next visible column gives or takes the difference, so the
    // others keep their widths; the result becomes the new proportions for later window resizes.
    const QScopedValueRollback fitting(m_fitting, true);
    const int max = maxWidthOf(logical);
    // A drag past the maximum is pulled back to it before the neighbour is adjusted.
    if (max > 0 && newSize > max) {
        m_header->resizeSection(logical, max);
        newSize = max;
    }
    int neighbour = -1;
    // The neighbour is the next visible column in screen order. The last visible column has none,
    // and then only the dragged column changes.
    for (int v = m_header->visualIndex(logical) + 1; v < m_header->count(); ++v) {
        if (!m_header->isSectionHidden(m_header->logicalIndex(v))) {
            neighbour = m_header->logicalIndex(v);
            break;
        }
    }
    if (neighbour >= 0) {
        // For example, dragging from 100 to 130 takes 30 from a neighbour of 80, leaving 50, which
        // is then kept between the minimum and the neighbour's maximum.
        int width = m_header->sectionSize(neighbour) - (newSize - oldSize);
        const int neighbourMax = maxWidthOf(neighbour);
        width = qMax(minimumColumnWidth, neighbourMax > 0 ? qMin(width, neighbourMax) : width);
        m_header->resizeSection(neighbour, width);
    }
    // Every visible width becomes a weight for later fits. While there are weights, fitColumns no
    // longer asks for whole-word title widths.
    m_weights.clear();
    for (int field = 0; field < m_header->count(); ++field) {
        if (!m_header->isSectionHidden(field))
            m_weights.insert(field, m_header->sectionSize(field));
    }
}

bool DataGrid::viewportEvent(QEvent* event)
{
    // The base handler runs first, so the viewport already has its new size when the columns are
    // fitted.
    const bool result = QTableView::viewportEvent(event);
    // The viewport changes width with the window and when the vertical scroll bar comes or goes.
    if (event->type() == QEvent::Resize)
        fitColumns();
    return result;
}

void DataGrid::showEvent(QShowEvent* event)
{
    QTableView::showEvent(event);
    // The columns are fitted again on show, since the width before showing may not be the final
    // one.
    fitColumns();
}

void DataGrid::useListSwitches()
{
    setFitWidths(true);
    setMultiSelect(true);
    setToolTipsEnabled(true);
    setColumnsMovable(true);
    setColumnsResizable(true);
}

void DataGrid::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    if (m_model)
        m_model->setEditable(!readOnly);
    // Read-only grids open no editors; otherwise a double-click, the edit key or any typed key
    // opens one.
    setEditTriggers(readOnly ? QAbstractItemView::NoEditTriggers
                             : QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                   QAbstractItemView::AnyKeyPressed);
}

void DataGrid::setFilterRowVisible(bool on)
{
    m_header->setFilterRowVisible(on);
    updateGeometries();
}

bool DataGrid::isFilterRowVisible() const
{
    return m_header->isFilterRowVisible();
}

void DataGrid::setRecordNumbersVisible(bool on)
{
    m_indicator->setNumbersVisible(on);
    updateGeometries();
}

void DataGrid::setRowMarksEnabled(bool on)
{
    m_indicator->setMarksEnabled(on);
    updateGeometries();
}

void DataGrid::setMultiSelect(bool on)
{
    setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

void DataGrid::setToolTipsEnabled(bool on)
{
    m_header->setToolTipsEnabled(on);
    m_delegate->setToolTipsEnabled(on);
}

void DataGrid::setColumnsMovable(bool on)
{
    m_header->setSectionsMovable(on);
}

void DataGrid::setColumnsResizable(bool on)
{
    m_resizable = on;
    // The mode is set for all sections at once, and applyColumns reuses m_resizable for each
    // field.
    m_header->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void DataGrid::setRowBadgeHook(RowBadgeHook hook)
{
    m_indicator->setBadgeHook(std::move(hook));
}

void DataGrid::exportToExcel()
{
    excelexport::exportGridToExcel(*this, m_exportName, this);
}

void DataGrid::setColumnLinesToBottom(bool on)
{
    m_linesToBottom = on;
    viewport()->update();
}

void DataGrid::paintEvent(QPaintEvent* event)
{
    QTableView::paintEvent(event);
    // Draws the column lines on below the last row, over the empty part of the viewport.
    if (!m_linesToBottom || !showGrid() || !m_model)
        return;
    const int rows = m_model->rowCount();
    // top is the bottom edge of the last row in viewport coordinates, or 0 when there are no rows.
    const int top = rows > 0 ? rowViewportPosition(rows - 1) + rowHeight(rows - 1) : 0;
    // When the rows fill the viewport, there is nothing to extend.
    if (top >= viewport()->height())
        return;
    QPainter painter(viewport());
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    painter.setPen(QColor(QRgb(style()->styleHint(QStyle::SH_Table_GridLineColor, &option, this))));
    for (int visual = 0; visual < m_header->count(); ++visual) {
        const int logical = m_header->logicalIndex(visual);
        if (m_header->isSectionHidden(logical))
            continue;
        // Each line is drawn at the last pixel of its column, in screen order, skipping hidden
        // columns.
        const int x = columnViewportPosition(logical) + columnWidth(logical) - 1;
        painter.drawLine(x, top, x, viewport()->height());
    }
}

void DataGrid::setCellPainter(CellPainter painter)
{
    m_delegate->setCellPainter(std::move(painter));
    viewport()->update();
}

void DataGrid::setFilterText(const QString& field, const QString& text)
{
    // The field's name is turned into its index before it reaches the header.
    m_header->setFilterText(fieldOf(field), text);
}

QString DataGrid::filterText(const QString& field) const
{
    return m_header->filterText(fieldOf(field));
}

void DataGrid::clearFilterRow()
{
    if (!m_model)
        return;
    // Clears the condition of every field, hidden ones included.
    for (int field = 0; field < m_model->columnCount(); ++field)
        m_header->setFilterText(field, QString());
}

void DataGrid::focusFilterRow()
{
    if (!isFilterRowVisible())
        setFilterRowVisible(true);
    // The editor focused is the current column's, or that of the first visible column when there
    // is no current cell.
    const int field = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    if (QLineEdit* editor = m_header->filterEditor(field))
        editor->setFocus();
}

void DataGrid::onFilterEdited(int logical, const QString& text)
{
    if (!m_dataset)
        return;
    // A condition the dataset cannot read is a typing matter, not an error worth a message box:
    // the editor shows it and the rows stay as they were.
    ui::guarded([&] {
        try {
            // Only DbError is caught here and shown in the editor; any other failure is left to
            // ui::guarded.
            m_dataset->setFieldCondition(logical, text);
            m_header->setFilterError(logical, QString());
        } catch (const DbError& error) {
            m_header->setFilterError(logical, error.text());
        }
    });
}

QList<Dataset::RowId> DataGrid::markedRowIds() const
{
    // The marks are returned in the order of the rows on screen.
    return m_dataset ? m_marks.inScreenOrder(*m_dataset) : QList<Dataset::RowId>();
}

int DataGrid::markedCount() const
{
    return int(markedRowIds().size());
}

void DataGrid::clearMarks()
{
    m_marks.clear();
    m_indicator->viewport()->update();
    Q_EMIT marksChanged();
}

void DataGrid::markAll()
{
    if (!m_dataset || !m_dataset->isOpen())
        return;
    m_marks.markAll(*m_dataset);
    m_indicator->viewport()->update();
    Q_EMIT marksChanged();
}

bool DataGrid::markingKey(QKeyEvent* event)
{
    // Returning false lets keyPressEvent carry on with its other handling.
    if (!m_indicator->marksEnabled() || !m_dataset || !m_dataset->isOpen())
        return false;
    // Only Ctrl, Shift and Alt take part in the comparisons below; any other modifier is ignored.
    const auto modifiers = event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if (event->key() == Qt::Key_Space && modifiers == Qt::NoModifier) {
        // Space is consumed even when there is no current row to mark.
        if (m_dataset->currentRow() >= 0) {
            const Dataset::RowId id = m_dataset->bookmark();
            setMarked(id, !m_marks.isMarked(id));
        }
        return true;
    }
    if (event->key() == Qt::Key_A && modifiers == Qt::ControlModifier) {
        markAll();
        return true;
    }
    if (event->key() == Qt::Key_A && modifiers == (Qt::ControlModifier | Qt::ShiftModifier)) {
        clearMarks();
        return true;
    }
    return false;
}

bool DataGrid::focusNextPrevChild(bool next)
{
    const QWidget* focused = QApplication::focusWidget();
    // From a filter editor, Tab goes into the grid body and Shift+Tab leaves the grid backwards.
    if (m_header->isFilterEditor(focused)) {
        if (next) {
            setFocus(Qt::TabFocusReason);
            return true;
        }
        return focusOutside(false);
    }
    // Shift+Tab from the body goes up to the current column's filter editor when the filter row is
    // showing.
    if (!next && isFilterRowVisible()) {
        const int current = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
        if (QLineEdit* editor = m_header->filterEditor(current); editor && editor->isVisible()) {
            editor->setFocus(Qt::BacktabFocusReason);
            return true;
        }
    }
    return focusOutside(next);
}

bool DataGrid::focusOutside(bool next)
{
    QWidget* candidate = this;
    for (;;) {
        // Walks the focus chain, skipping the grid's own children and widgets of other windows,
        // and gives up when it comes back round to the grid.
        candidate = next ? candidate->nextInFocusChain() : candidate->previousInFocusChain();
        if (!candidate || candidate == this)
            return false;
        if (isAncestorOf(candidate) || candidate->window() != window())
            continue;
        // Focus goes to the first visible, enabled widget that accepts Tab focus.
        if (candidate->isVisible() && candidate->isEnabled() && (candidate->focusPolicy() & Qt::TabFocus)) {
            candidate->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

void DataGrid::contextMenuEvent(QContextMenuEvent* event)
{
    QMenu menu(this);
    if (m_indicator->marksEnabled()) {
        // The shortcuts are only shown in the menu; the keys themselves are handled in markingKey.
        menu.addAction(u"Отметить все"_s, QKeySequence(u"Ctrl+A"_s), this, &DataGrid::markAll);
        menu.addAction(u"Снять все отметки"_s, QKeySequence(u"Ctrl+Shift+A"_s), this, &DataGrid::clearMarks);
    }
    if (m_findEnabled)
        menu.addAction(u"Найти..."_s, QKeySequence::Find, this, [this] { showFindDialog(); });
    if (m_dataset)
        menu.addAction(excelexport::icon(), excelexport::commandText(), excelexport::shortcut(), this,
                       &DataGrid::exportToExcel);
    if (!menu.isEmpty())
        menu.exec(event->globalPos());
}

void DataGrid::setMarked(Dataset::RowId id, bool marked)
{
    m_marks.setMarked(id, marked);
    m_indicator->viewport()->update();
    Q_EMIT marksChanged();
}

void DataGrid::onTitleClicked(int logical)
{
    // A Ctrl+click adds the column to the current sort instead of replacing it.
    sortByTitle(logical, m_header->clickModifiers().testFlag(Qt::ControlModifier));
}

void DataGrid::sortByTitle(int field, bool addToSort)
{
    if (!m_dataset || !m_dataset->isOpen())
        return;
    // gridsort works out the new sort from the old one; a failure is reported by guarded. The
    // header is repainted either way.
    ui::guarded([&] { m_dataset->setSort(gridsort::afterTitleClick(m_dataset->sort(), field, addToSort)); });
    m_header->viewport()->update();
}

int DataGrid::firstVisibleColumn() const
{
    for (int v = 0; v < m_header->count(); ++v) {
        if (!m_header->isSectionHidden(m_header->logicalIndex(v)))
            return m_header->logicalIndex(v);
    }
    // Returns 0 when every column is hidden.
    return 0;
}

void DataGrid::syncFromDataset()
{
    // m_syncing blocks re-entry while currentChanged is reporting a move this method made.
    if (!m_dataset || !m_model || m_syncing)
        return;
    const int row = m_dataset->currentRow();
    if (row >= 0 && row < m_model->rowCount()) {
        const QModelIndex current = currentIndex();
        int column = current.isValid() ? current.column() : -1;
        // A current column that is hidden is replaced by the first visible column.
        if (column < 0 || m_header->isSectionHidden(column))
            column = firstVisibleColumn();
        // The selection is moved and scrolled only when the view is not already on that cell.
        if (current.row() != row || current.column() != column) {
            const QScopedValueRollback syncing(m_syncing, true);
            const QModelIndex target = m_model->index(row, column);
            selectionModel()->setCurrentIndex(target, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
            scrollTo(target);
        }
    }
    m_indicator->viewport()->update();
}

void DataGrid::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QTableView::currentChanged(current, previous);
    m_indicator->viewport()->update();
    // Moves started by syncFromDataset, and changes of column only, leave the dataset alone.
    if (m_syncing || !m_dataset || !current.isValid() || current.row() == m_dataset->currentRow())
        return;
    // Leaving an edited row posts it; when the database refuses, the dataset stays on that row
    // and the view must follow it back (later: the view is in the middle of its own change).
    const bool moved = ui::guarded([&] { m_dataset->setCurrentRow(current.row()); });
    if (!moved)
        QMetaObject::invokeMethod(this, &DataGrid::syncFromDataset, Qt::QueuedConnection);
}

void DataGrid::keyPressEvent(QKeyEvent* event)
{
    // The key hook runs first. When it throws (guarded returns false) or consumes the key, the key
    // stops here.
    if (m_keyHook) {
        bool consumed = false;
        const bool ran = ui::guarded([&] { consumed = m_keyHook(event); });
        if (!ran || consumed) {
            event->accept();
            return;
        }
    }
    // The export shortcut is checked before the marking, deletion and search keys below.
    if (m_dataset && QKeySequence(event->keyCombination()) == excelexport::shortcut()) {
        exportToExcel();
        return;
    }
    // Find is consumed even when searching is disabled, so the base view never gets it.
    if (event->matches(QKeySequence::Find)) {
        if (m_findEnabled)
            showFindDialog();
        return;
    }
    const bool editing = state() == QAbstractItemView::EditingState;
    if (!editing && markingKey(event))
        return;
    // Ctrl+Delete deletes only in Confirm mode, but is consumed in every mode.
    if (!editing && event->key() == Qt::Key_Delete && event->modifiers() == Qt::ControlModifier) {
        if (m_rowDeletion == RowDeletion::Confirm)
            deleteCurrentRow();
        return;
    }
    // Escape outside a cell editor cancels the row's pending edit.
    if (!editing && event->key() == Qt::Key_Escape && m_dataset && m_dataset->isEditing()) {
        ui::guarded([&] { m_dataset->cancel(); });
        return;
    }
    const QModelIndex current = currentIndex();
    const bool currentEditable = current.isValid() && (m_model->flags(current) & Qt::ItemIsEditable);
    const QString typed = event->text();
    // Typing searches only when the current cell cannot be edited, the text is printable, and
    // neither Ctrl nor Alt is held.
    if (m_incrementalSearch && !editing && !currentEditable && !typed.isEmpty() && typed.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        incrementalSearch(typed);
        return;
    }
    QTableView::keyPressEvent(event);
}

QString DataGrid::caption(int field) const
{
    // A '|' in a title is shown here as a space.
    if (const GridColumn* column = columnOf(field); column && !column->title.isEmpty())
        return QString(column->title).replace(u'|', u' ');
    return m_dataset && field >= 0 && field < m_dataset->fieldCount() ? m_dataset->field(field).name
                                                                      : QString();
}

void DataGrid::finishEditByKey(QWidget* editor, int key, Qt::KeyboardModifiers modifiers)
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    const QModelIndex index = currentIndex();
    if (!line || !index.isValid())
        return;
    // The check uses the field's kind, for example a date typed as "31.02" does not hold a value.
    if (!m_delegate->holdsValue(line->text(), index)) {
        // The editor stays open with what was typed, and the row in editing.
        ui::warnAboutEntry(
            ui::kindProblem(caption(index.column()), line->text(), m_dataset->field(index.column()).kind));
        line->setFocus();
        return;
    }
    // The value is committed, the editor closed and the focus given back before the key is
    // replayed, so the Enter or arrow that ended the edit also moves.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    setFocus();
    QKeyEvent press(QEvent::KeyPress, key, modifiers);
    keyPressEvent(&press);
}

void DataGrid::keepInvalidText(const QModelIndex& index, const QString& text)
{
    // A persistent index follows the cell if rows change before the timer fires.
    const QPersistentModelIndex cell(index);
    const int field = index.column();
    // After the item view has finished closing the editor that reported it.
    QTimer::singleShot(0, this, [this, cell, field, text] {
        if (!m_dataset || !m_dataset->isOpen())
            return;
        ui::warnAboutEntry(ui::kindProblem(caption(field), text, m_dataset->field(field).kind));
        // When the cell no longer exists, only the warning is shown.
        if (!cell.isValid())
            return;
        setCurrentIndex(cell);
        edit(cell);
        // The reopened editor gets the rejected text back, so it can be corrected.
        if (auto* line = qobject_cast<QLineEdit*>(indexWidget(cell)))
            line->setText(text);
    });
}

void DataGrid::deleteCurrentRow()
{
    // Does nothing for a closed, empty or read-only grid.
    if (!m_dataset || !m_dataset->isOpen() || m_dataset->isEmpty() || m_readOnly)
        return;
    const Message confirm{u"Удалить запись?"_s, u"Подтверждение"_s, QMessageBox::Ok | QMessageBox::Cancel,
                          QMessageBox::Question, QMessageBox::Ok};
    // The row is deleted only when OK is chosen.
    if (messages().show(confirm) == QMessageBox::Ok)
        ui::guarded([&] { m_dataset->deleteRecord(); });
}

bool DataGrid::incrementalSearch(const QString& typed)
{
    // Each key extends the prefix and restarts the 1.5 s timer that clears it.
    m_typed += typed;
    m_typedReset.start();
    const int column = currentIndex().isValid() ? currentIndex().column() : firstVisibleColumn();
    const int count = m_dataset ? m_dataset->recordCount() : 0;
    // The search runs down from the current row without wrapping. The current row itself is
    // included, so a longer prefix that still matches it stays put.
    for (int position = qMax(0, m_dataset ? m_dataset->currentRow() : 0); position < count; ++position) {
        if (m_dataset->textAt(position, column).startsWith(m_typed, Qt::CaseInsensitive)) {
            ui::guarded([&] { m_dataset->setCurrentRow(position); });
            return true;
        }
    }
    // On a miss, the key just typed is removed from the prefix and a beep sounds; the earlier
    // prefix stays.
    m_typed.chop(typed.size());
    QApplication::beep();
    return false;
}

FindDialog* DataGrid::showFindDialog()
{
    // The dialog is created once and reused, so its findNext connection is also made only once.
    if (!m_findDialog) {
        m_findDialog = new FindDialog(this);
        connect(m_findDialog, &FindDialog::findNext, this,
                [this](const FindRequest& request) { m_findDialog->showFound(findNext(request)); });
    }
    QList<int> fields;
    QStringList titles;
    // The dialog is offered the visible columns, in screen order, with '|' in titles replaced by
    // spaces.
    for (int v = 0; m_model && v < m_header->count(); ++v) {
        const int field = m_header->logicalIndex(v);
        if (m_header->isSectionHidden(field))
            continue;
        fields.append(field);
        titles.append(m_model->headerData(field, Qt::Horizontal).toString().replace(u'|', u' '));
    }
    m_findDialog->setColumns(fields, titles);
    m_findDialog->show();
    m_findDialog->raise();
    m_findDialog->activateWindow();
    m_findDialog->textEdit()->setFocus();
    return m_findDialog;
}

bool DataGrid::findNext(const FindRequest& request)
{
    if (!m_dataset || request.text.isEmpty())
        return false;
    QList<int> fields;
    if (request.field >= 0) {
        fields.append(request.field);
    } else {
        for (int v = 0; v < m_header->count(); ++v) {
            if (!m_header->isSectionHidden(m_header->logicalIndex(v)))
                fields.append(m_header->logicalIndex(v));
        }
    }
    const int step = request.forward ? 1 : -1;
    const int count = m_dataset->recordCount();
    // The search starts one row past the current one, in the chosen direction, and stops at either
    // end without wrapping.
    for (int position = m_dataset->currentRow() + step; position >= 0 && position < count; position += step) {
        // Within a row, fields are tried in the order given, and the first match wins.
        for (int field : std::as_const(fields)) {
            const QString cell = m_dataset->textAt(position, field);
            const bool match = request.wholeField ? cell.compare(request.text, Qt::CaseInsensitive) == 0
                                                  : cell.contains(request.text, Qt::CaseInsensitive);
            if (!match)
                continue;
            // When the dataset refuses to move, for example because posting the edited row fails,
            // the search reports no match.
            if (!ui::guarded([&] { m_dataset->setCurrentRow(position); }))
                return false;
            // The view's current cell is put on the field that matched, not only on the row.
            setCurrentIndex(m_model->index(position, field));
            return true;
        }
    }
    return false;
}
