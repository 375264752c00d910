/*
 * Draws and handles the row header of a table view. Each row can show a marker on the dataset's
 * current row (an arrow, or an I-beam while editing), a check box reflecting RowMarks, a badge
 * icon with a tool tip from a hook, and a right-aligned record number. The parts sit left to right
 * at fixed offsets that sizeHint, badgeLeft, checkBoxRect and paintSection all repeat, so a change
 * to one offset must be made in each of them. A left press on a check box toggles marks and sets
 * m_swallowing, which keeps that press's moves and release away from QHeaderView's row selection.
 */
#include "ui/gridindicator.h"

#include "db/dataset.h"
#include "ui/rowmarks.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionButton>
#include <QStyleOptionHeader>
#include <QToolTip>

GridIndicator::GridIndicator(RowMarks* marks, QWidget* parent)
    : QHeaderView(Qt::Vertical, parent), m_marks(marks)
{
    // Fixed mode stops the user from dragging row heights. Clickable sections let a press outside
    // a check box select its row through QHeaderView.
    setSectionResizeMode(QHeaderView::Fixed);
    setHighlightSections(false); // highlighting walks the selection on every paint
    setSectionsClickable(true);
}

void GridIndicator::setMarksEnabled(bool on)
{
    // Toggling marks changes the width sizeHint reports, so geometries are recomputed before
    // repainting. An unchanged value returns early and skips that work.
    if (m_marksEnabled == on)
        return;
    m_marksEnabled = on;
    updateGeometries();
    viewport()->update();
}

void GridIndicator::setNumbersVisible(bool on)
{
    if (m_numbers == on)
        return;
    m_numbers = on;
    updateGeometries();
    viewport()->update();
}

void GridIndicator::setBadgeHook(RowBadgeHook hook)
{
    // There is no equality check here. A hook set or cleared adds or removes the 18 pixels
    // sizeHint reserves for the badge, so geometry is always recomputed.
    m_badge = std::move(hook);
    updateGeometries();
    viewport()->update();
}

int GridIndicator::badgeLeft() const
{
    // The badge sits after the marker and its 2-pixel gap and, when marks are on, after the check
    // box and its 4-pixel gap. This is the same order sizeHint adds widths in.
    return markerWidth() + 2 + (m_marksEnabled ? checkBoxSize().width() + 4 : 0);
}

bool GridIndicator::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip && m_badge && m_dataset) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int row = logicalIndexAt(help->pos());
        // logicalIndexAt gives -1 past the last row, and rows at or beyond recordCount are never
        // passed to the hook. Both cases get an empty badge and hide any tip already shown.
        const RowBadge badge = row >= 0 && row < m_dataset->recordCount() ? m_badge(row) : RowBadge();
        if (badge.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(help->globalPos(), badge.toolTip.toHtmlEscaped(), viewport());
        // The event counts as handled even when nothing is shown, so QHeaderView never shows its
        // own tool tip over this header.
        return true;
    }
    return QHeaderView::viewportEvent(event);
}

// The arrow is drawn from left + 3 and is 6 pixels wide, so it ends inside this width.
int GridIndicator::markerWidth() const
{
    return 12;
}

// Taken from the style's check box metrics, so the painted box, the hit area and the reserved
// width all agree.
QSize GridIndicator::checkBoxSize() const
{
    return {style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, this),
            style()->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, this)};
}

QSize GridIndicator::sizeHint() const
{
    // QHeaderView's own hint samples a few sections and caches the result; the width here follows
    // from what the column shows and the number of digits of the row count.
    int width = markerWidth() + 2;
    if (m_marksEnabled)
        width += checkBoxSize().width() + 4;
    // Room for the 16-pixel badge icon painted in paintSection.
    if (m_badge)
        width += 18;
    if (m_numbers) {
        const int rows = model() ? model()->rowCount() : 0;
        // With 1234 rows the number has 4 digits, so the width of "9999" plus 6 is added.
        // qMax(rows, 9) keeps room for one digit when there are no rows.
        width += fontMetrics().horizontalAdvance(QString(QString::number(qMax(rows, 9)).size(), u'9')) + 6;
    }
    return {width, defaultSectionSize()};
}

QRect GridIndicator::checkBoxRect(int row) const
{
    // An empty rect when marks are off or the row is outside the model lets callers test
    // contains() without their own range check.
    if (!m_marksEnabled || row < 0 || !model() || row >= model()->rowCount())
        return {};
    const QSize box = checkBoxSize();
    // The box is centred in the row's section: a 20-pixel row and a 13-pixel box give top =
    // section top + 3.
    const int top = sectionViewportPosition(row) + (sectionSize(row) - box.height()) / 2;
    return {markerWidth() + 2, top, box.width(), box.height()};
}

void GridIndicator::paintSection(QPainter* painter, const QRect& rect, int row) const
{
    QStyleOptionHeader option;
    initStyleOption(&option);
    option.rect = rect;
    option.section = row;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);
    // The plain header background is drawn first so the other parts paint over it. Without a
    // dataset, only the background is drawn.
    if (!m_dataset)
        return;

    if (row == m_dataset->currentRow()) {
        const int cy = rect.center().y();
        const int x = rect.left() + 3;
        // save/restore keeps antialiasing and the pen from reaching the check box and number drawn
        // afterwards.
        painter->save();
        painter->setRenderHint(QPainter::Antialiasing);
        const QColor ink = option.palette.color(QPalette::ButtonText);
        if (m_dataset->isEditing()) { // an I-beam marks a row being edited
            painter->setPen(QPen(ink, 1.5));
            painter->drawLine(QPointF(x + 3.5, cy - 5), QPointF(x + 3.5, cy + 5));
            painter->drawLine(QPointF(x + 1, cy - 5), QPointF(x + 6, cy - 5));
            painter->drawLine(QPointF(x + 1, cy + 5), QPointF(x + 6, cy + 5));
        } else {
            QPainterPath arrow;
            arrow.moveTo(x, cy - 5);
            arrow.lineTo(x + 6, cy);
            arrow.lineTo(x, cy + 5);
            arrow.closeSubpath();
            painter->fillPath(arrow, ink);
        }
        painter->restore();
    }
    if (m_marksEnabled) {
        QStyleOptionButton box;
        box.initFrom(this);
        const QSize size = checkBoxSize();
        box.rect = QRect(rect.left() + markerWidth() + 2, rect.top() + (rect.height() - size.height()) / 2,
                         size.width(), size.height());
        // Marks are looked up by the row's id from the dataset, not by its position.
        box.state = QStyle::State_Enabled |
                    (m_marks->isMarked(m_dataset->rowId(row)) ? QStyle::State_On : QStyle::State_Off);
        style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &box, painter, this);
    }
    // The recordCount check keeps the hook from being asked about a row the dataset does not have.
    if (m_badge && row < m_dataset->recordCount()) {
        const RowBadge badge = m_badge(row);
        if (!badge.isEmpty())
            badge.icon.paint(painter,
                             QRect(rect.left() + badgeLeft(), rect.top() + (rect.height() - 16) / 2, 16, 16));
    }
    if (m_numbers) {
        const QRect numberRect = rect.adjusted(0, 0, -4, 0);
        painter->setPen(option.palette.color(QPalette::ButtonText));
        // Numbers are one-based and right-aligned with a 4-pixel margin.
        painter->drawText(numberRect, Qt::AlignRight | Qt::AlignVCenter, QString::number(row + 1));
    }
}

bool GridIndicator::pressOnCheckBox(QMouseEvent* event) const
{
    // Only a left press with marks on can hit a check box; any other press goes on to QHeaderView.
    if (!m_marksEnabled || event->button() != Qt::LeftButton)
        return false;
    const QPoint pos = event->position().toPoint();
    // Computed from the row under the pointer at click time; a little slack around the box.
    return checkBoxRect(logicalIndexAt(pos)).adjusted(-2, -2, 2, 2).contains(pos);
}

void GridIndicator::mousePressEvent(QMouseEvent* event)
{
    if (pressOnCheckBox(event)) {
        // Consumed here: QTableView would otherwise select the row and move the current index.
        m_swallowing = true;
        const int row = logicalIndexAt(event->position().toPoint());
        const Dataset::RowId id = m_dataset->rowId(row);
        // The new state is the opposite of the pressed row's state. With Shift it is also given to
        // the range, so Shift-pressing an unmarked row marks from the anchor to it.
        const bool marked = !m_marks->isMarked(id);
        // The anchor is kept as a row id and turned into a position now. When positionOf gives no
        // position (below zero), the press toggles the pressed row alone.
        const int anchor = m_anchor >= 0 ? m_dataset->positionOf(m_anchor) : -1;
        if (event->modifiers().testFlag(Qt::ShiftModifier) && anchor >= 0)
            m_marks->setRangeMarked(*m_dataset, anchor, row, marked);
        else
            m_marks->setMarked(id, marked);
        // Every check box press, with or without Shift, becomes the anchor of the next Shift
        // range.
        m_anchor = id;
        viewport()->update();
        Q_EMIT markToggled(row);
        event->accept();
        return;
    }
    // A press elsewhere clears the flag, so its moves and release reach QHeaderView for row
    // selection.
    m_swallowing = false;
    QHeaderView::mousePressEvent(event);
}

void GridIndicator::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a quick double click toggles again, as two single clicks would.
    if (pressOnCheckBox(event)) {
        // Going through mousePressEvent also sets m_swallowing, so the release of the second click
        // is consumed like the first.
        mousePressEvent(event);
        return;
    }
    QHeaderView::mouseDoubleClickEvent(event);
}

void GridIndicator::mouseReleaseEvent(QMouseEvent* event)
{
    // std::exchange reads and clears the flag in one step, so it covers only the release that ends
    // a check box press.
    if (std::exchange(m_swallowing, false)) {
        event->accept();
        return;
    }
    QHeaderView::mouseReleaseEvent(event);
}

void GridIndicator::mouseMoveEvent(QMouseEvent* event)
{
    // Moves during a check box press are dropped, so dragging does not extend a row selection.
    if (m_swallowing) {
        event->accept();
        return;
    }
    QHeaderView::mouseMoveEvent(event);
}
