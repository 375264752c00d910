#include "ui/griddelegate.h"

#include "db/dataset.h"
#include "ui/guard.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
QColor mixed(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}
} // namespace

GridDelegate::GridDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void GridDelegate::setColumnBackground(int field, const QColor& colour)
{
    if (colour.isValid())
        m_backgrounds.insert(field, colour);
    else
        m_backgrounds.remove(field);
}

void GridDelegate::initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const
{
    QStyledItemDelegate::initStyleOption(option, index);
    CellColours colours{m_backgrounds.value(index.column()), {}};
    if (m_painter)
        m_painter(index.row(), index.column(), colours);
    if (colours.background.isValid()) {
        option->backgroundBrush = colours.background;
        if (option->state & QStyle::State_Selected) {
            for (auto group : {QPalette::Active, QPalette::Inactive}) {
                const QColor highlight = option->palette.color(group, QPalette::Highlight);
                option->palette.setColor(group, QPalette::Highlight, mixed(highlight, colours.background));
            }
        }
    }
    if (colours.text.isValid()) {
        option->palette.setColor(QPalette::Text, colours.text);
        option->palette.setColor(QPalette::HighlightedText, colours.text);
    }
}

void GridDelegate::paintCurrentCellFrame(QPainter* painter, const QStyleOptionViewItem& item)
{
    // The styles mark the current cell of a whole highlighted row faintly, if at all: a keyboard
    // user must see at a glance which cell the keys act on.
    if (!(item.state & QStyle::State_HasFocus))
        return;
    painter->save();
    painter->setPen(QPen(item.palette.color(QPalette::Active, QPalette::Text), 2));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(item.rect.adjusted(1, 1, -1, -1));
    painter->restore();
}

bool GridDelegate::showsOnlyCheckBox(const QStyleOptionViewItem& item)
{
    return (item.features & QStyleOptionViewItem::HasCheckIndicator) && item.text.isEmpty() &&
           !(item.features & QStyleOptionViewItem::HasDecoration);
}

QRect GridDelegate::centredCheckBox(const QStyleOptionViewItem& item) const
{
    // The style's own box size, moved from the left edge to the middle of the cell.
    const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    QRect box({}, style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, item.widget).size());
    box.moveCenter(item.rect.center());
    return box;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const
{
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QStyle* style = item.widget ? item.widget->style() : QApplication::style();
    if (!showsOnlyCheckBox(item)) {
        // What the base class's paint() does, without running initStyleOption (and with it the
        // cell-painting hook) a second time for every cell.
        style->drawControl(QStyle::CE_ItemViewItem, &item, painter, item.widget);
        paintCurrentCellFrame(painter, item);
        return;
    }
    // The styles put an item's check box at its left edge, before the text; alone in its cell it
    // belongs in the middle. The cell (background, selection, focus) is drawn without the box,
    // then the box as the style draws it in an item.
    QStyleOptionViewItem cell = item;
    cell.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &cell, painter, item.widget);
    QStyleOptionViewItem box = item;
    box.rect = centredCheckBox(item);
    box.state &= ~QStyle::State_HasFocus;
    box.state |= item.checkState == Qt::Checked            ? QStyle::State_On
                 : item.checkState == Qt::PartiallyChecked ? QStyle::State_NoChange
                                                           : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, item.widget);
    paintCurrentCellFrame(painter, item);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const
{
    auto* editor = new QLineEdit(parent);
    editor->setFrame(false);
    const QVariant alignment = index.data(Qt::TextAlignmentRole);
    if (alignment.isValid())
        editor->setAlignment(Qt::Alignment(alignment.toInt()));
    return editor;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !m_dataset)
        return;
    line->setText(fieldtext::toText(index.data(Qt::EditRole), m_dataset->field(index.column()).kind));
    line->selectAll();
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* line = qobject_cast<QLineEdit*>(editor);
    if (!line || !m_dataset)
        return;
    const FieldKind kind = m_dataset->field(index.column()).kind;
    if (line->text() == fieldtext::toText(index.data(Qt::EditRole), kind))
        return; // leaving an untouched editor must not start the edit state
    bool ok = false;
    const QVariant value = fieldtext::fromText(line->text(), kind, &ok);
    if (!ok) {
        // Nothing is written; the grid puts the text back into the cell and says why.
        Q_EMIT const_cast<GridDelegate*>(this)->invalidText(index, line->text());
        return;
    }
    // Writing moves the dataset's cursor to the row, which may post another row and fail there;
    // the item view calling us is not ready for an exception.
    ui::guarded([&] { model->setData(index, value, Qt::EditRole); });
}

bool GridDelegate::holdsValue(const QString& text, const QModelIndex& index) const
{
    if (!m_dataset || index.column() < 0 || index.column() >= m_dataset->fieldCount())
        return true;
    bool ok = false;
    fieldtext::fromText(text, m_dataset->field(index.column()).kind, &ok);
    return ok;
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && qobject_cast<QLineEdit*>(object)) {
        const auto* key = static_cast<QKeyEvent*>(event);
        switch (key->key()) {
        case Qt::Key_Return:
        case Qt::Key_Enter:
        case Qt::Key_Up:
        case Qt::Key_Down:
            Q_EMIT editorKeyPressed(static_cast<QWidget*>(object), key->key(), key->modifiers());
            return true;
        default:
            break;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

bool GridDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                               const QModelIndex& index)
{
    // A click on a check box cell writes to the dataset at once (see setModelData).
    bool handled = false;
    ui::guarded([&] {
        QStyleOptionViewItem item = option;
        initStyleOption(&item, index);
        const bool mouse = event->type() == QEvent::MouseButtonPress ||
                           event->type() == QEvent::MouseButtonRelease ||
                           event->type() == QEvent::MouseButtonDblClick;
        handled = mouse && showsOnlyCheckBox(item)
                      ? toggleCentredCheckBox(event, model, item, index)
                      : QStyledItemDelegate::editorEvent(event, model, option, index);
    });
    return handled;
}

bool GridDelegate::toggleCentredCheckBox(QEvent* event, QAbstractItemModel* model,
                                         const QStyleOptionViewItem& item, const QModelIndex& index)
{
    // The base class looks for the box at the left edge, where it is no longer drawn.
    const Qt::ItemFlags flags = model->flags(index);
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled) ||
        !(item.state & QStyle::State_Enabled) || mouse->button() != Qt::LeftButton ||
        !centredCheckBox(item).contains(mouse->position().toPoint()))
        return false;
    if (event->type() != QEvent::MouseButtonRelease)
        return true; // the press and a double click belong to the box, not to the view
    const bool checked = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool GridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                             const QModelIndex& index)
{
    if (event->type() != QEvent::ToolTip || !m_toolTips || !index.isValid())
        return QStyledItemDelegate::helpEvent(event, view, option, index);
    QStyleOptionViewItem item = option;
    initStyleOption(&item, index);
    const QStyle* style = view->style();
    const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &item, view);
    const QString text = index.data(Qt::DisplayRole).toString();
    const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, view) + 1;
    if (text.isEmpty() || QFontMetrics(item.font).horizontalAdvance(text) <= textRect.width() - 2 * margin) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(event->globalPos(), u"<qt>"_s + text.toHtmlEscaped() + u"</qt>"_s, view->viewport(),
                       view->visualRect(index));
    return true;
}
