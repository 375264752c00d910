/*
 * Keeps a combo box in step with a key stored in a bound field. The items are rows of a list
 * dataset shown through a DatasetModel, and refresh() selects the row whose key field matches the
 * bound value. The binding's callback and the list's open, reset and reordered signals all run
 * refresh. A user choice goes through choose(), which moves the list dataset, writes the key and
 * then signals. Arrow keys go through choose() as well; the wheel, and keys and popups while
 * read-only, change nothing.
 */
#include "ui/lookupbox.h"

#include "db/dataset.h"
#include "db/datasetmodel.h"
#include "ui/fieldbinding.h"
#include "ui/guard.h"
#include "ui/uihelpers.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QScrollBar>
#include <QTableView>

LookupBox::LookupBox(QWidget* parent)
    : QComboBox(parent), m_binding(new FieldBinding(this, [this] { refresh(); }))
{
    connect(this, &QComboBox::activated, this, &LookupBox::choose);
}

void LookupBox::setList(Dataset* list, const QString& keyField, const QString& displayField,
                        const QList<DropDownColumn>& dropDown)
{
    // Connections to the previous list are dropped, so its signals no longer refresh this box.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_keyField = keyField;
    m_displayField = displayField;
    m_dropDown = dropDown;
    auto* old = m_listModel;
    m_listModel = list ? new DatasetModel(list, this) : nullptr;
    {
        // Signals are blocked while the model is swapped, so the index change it causes is not
        // reported. The old model is deleted only after the combo box no longer uses it.
        const QSignalBlocker blocker(this);
        setModel(m_listModel);
    }
    delete old;
    if (list) {
        connect(list, &Dataset::afterOpen, this, [this] {
            setupView();
            refresh();
        });
        connect(list, &Dataset::reset, this, &LookupBox::refresh);
        connect(list, &Dataset::reordered, this, &LookupBox::refresh);
    }
    setupView();
    refresh();
}

void LookupBox::setupView()
{
    // Field indexes need an open list; afterOpen runs this again once the list opens.
    if (!m_list || !m_list->isOpen())
        return;
    // A missing display field falls back to column 0.
    setModelColumn(qMax(0, m_list->fieldIndex(m_displayField)));
    auto* table = qobject_cast<QTableView*>(view());
    if (!table) {
        table = new QTableView;
        table->setSelectionBehavior(QAbstractItemView::SelectRows);
        table->horizontalHeader()->hide();
        table->verticalHeader()->hide();
        table->setShowGrid(false);
        table->setWordWrap(false);
        table->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        table->verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 4);
        setView(table);
    }
    const QList<DropDownColumn> columns =
        m_dropDown.isEmpty() ? QList<DropDownColumn>{{m_displayField, 0}} : m_dropDown;
    int total = 0;
    for (int field = 0; field < m_list->fieldCount(); ++field)
        table->setColumnHidden(field, true);
    for (const DropDownColumn& column : columns) {
        const int field = m_list->fieldIndex(column.field);
        if (field < 0)
            continue;
        table->setColumnHidden(field, false);
        // A width of 0 makes the column as wide as the box itself; other widths are scaled by
        // ui::px.
        const int columnWidth = column.width > 0 ? ui::px(column.width) : width();
        table->setColumnWidth(field, columnWidth);
        // Each shown column moves to the visual position given by its place in the column list, so
        // the drop-down follows that order rather than field order.
        table->horizontalHeader()->moveSection(table->horizontalHeader()->visualIndex(field),
                                               int(&column - columns.data()));
        total += columnWidth;
    }
    // The drop-down is at least as wide as the shown columns plus a vertical scroll bar and 4
    // pixels.
    table->setMinimumWidth(total + table->verticalScrollBar()->sizeHint().width() + 4);
}

void LookupBox::bind(Dataset* dataset, const QString& field)
{
    m_binding->bind(dataset, field);
}

QVariant LookupBox::keyValue() const
{
    return m_binding->value();
}

void LookupBox::refresh()
{
    const QSignalBlocker blocker(this);
    const QVariant key = m_binding->value();
    int found = -1;
    const int keyField = m_list && m_list->isOpen() ? m_list->fieldIndex(m_keyField) : -1;
    // Keys compare as text, so a stored 7 matches a list value "7", and the first match wins. A
    // null key, a missing key field or a closed list leaves index -1, which is an empty box.
    if (keyField >= 0 && !key.isNull()) {
        const QString keyText = key.toString();
        for (int position = 0; position < m_list->recordCount() && found < 0; ++position) {
            if (m_list->valueAt(position, keyField).toString() == keyText)
                found = position;
        }
    }
    setCurrentIndex(found);
}

void LookupBox::choose(int position)
{
    if (m_readOnly || !m_list || position < 0 || position >= m_list->recordCount())
        return;
    const int keyField = m_list->fieldIndex(m_keyField);
    // A failure to move the list is shown by ui::guarded, which then returns false.
    const bool done = ui::guarded([&] { m_list->setCurrentRow(position); });
    // If moving or writing fails, refresh puts the box back on the entry for the key still stored.
    if (!done || !m_binding->write(m_list->valueAt(position, keyField))) {
        refresh();
        return;
    }
    setCurrentIndex(position);
    Q_EMIT keyValueChanged();
}

void LookupBox::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}

void LookupBox::keyPressEvent(QKeyEvent* event)
{
    // Arrow keys on a closed box would change the entry without a choice; route them through it.
    if (m_readOnly)
        return;
    if (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down) {
        const int step = event->key() == Qt::Key_Up ? -1 : 1;
        // Up and Down move one entry, clamped to the ends of the list, and go through choose like
        // a user choice.
        choose(qBound(0, currentIndex() + step, count() - 1));
        return;
    }
    QComboBox::keyPressEvent(event);
}

void LookupBox::wheelEvent(QWheelEvent* event)
{
    event->ignore(); // scrolling past a lookup must not change the stored key
}
