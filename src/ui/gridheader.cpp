/*
 * Header view that paints column titles itself, on one or two bands, with sort markers read from
 * the dataset, and keeps a row of QLineEdit filter editors in a bottom viewport margin. Titles
 * come from the model's header data. splitTitle(), upperRun() and the titlewrap measures feed both
 * sizeHint() and paintSection(), so a band is as tall as the lines it draws. Editors are indexed
 * by logical section: syncEditors() creates or deletes them as the section count or the filter row
 * switch changes, and reposition() places them after every geometry change. Typed text reaches
 * filterEdited() through apply(), either at once or when the debounce timer fires.
 */
#include "ui/gridheader.h"

#include "db/dataset.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStyleOptionHeader>
#include <QToolTip>

using namespace Qt::StringLiterals;

namespace {
// Gap in pixels on each side of a title inside its section, and between a title and its sort
// arrow.
constexpr int textMargin = 4;
constexpr int arrowWidth = 8;
// Height added to each band beyond its text lines.
constexpr int bandPadding = 8;
constexpr int maxTitleLines = 3;
} // namespace

GridHeader::GridHeader(QWidget* parent) : QHeaderView(Qt::Horizontal, parent)
{
    setSectionsClickable(true);
    setHighlightSections(false);
    setSortIndicatorShown(false); // our own markers show every key, not just one
    m_debounce.setSingleShot(true);
    // Default pause after typing before a condition applies; setFilterDelay() changes it.
    m_debounce.setInterval(400);
    connect(&m_debounce, &QTimer::timeout, this, &GridHeader::applyPending);
    connect(this, &QHeaderView::sectionCountChanged, this, [this] {
        // Editors follow the section count before they are placed.
        syncEditors();
        reposition();
    });
    // Every change of section geometry moves the editors; one place repositions them all.
    connect(this, &QHeaderView::sectionResized, this, [this] {
        reposition();
        viewport()->update(); // an upper title spans several sections: repaint them all
    });
    connect(this, &QHeaderView::sectionMoved, this, [this] {
        reposition();
        viewport()->update();
    });
    connect(this, &QHeaderView::geometriesChanged, this, &GridHeader::reposition);
}

void GridHeader::setDataset(Dataset* dataset)
{
    m_dataset = dataset;
    viewport()->update();
}

void GridHeader::setMultiLineTitles(bool on)
{
    if (m_multiLine == on)
        return;
    m_multiLine = on;
    // The title height may change, so the size hint is read again; updateGeometries() also
    // re-places the editors.
    updateGeometries();
    viewport()->update();
}

void GridHeader::setFilterRowVisible(bool on)
{
    if (m_filterVisible == on)
        return;
    m_filterVisible = on;
    // Editors are created or removed before the margin and positions are computed, since both read
    // them.
    syncEditors();
    updateGeometries();
}

QLineEdit* GridHeader::filterEditor(int logical) const
{
    if (!m_filterVisible || logical < 0 || logical >= m_editors.size())
        return nullptr;
    return m_editors[logical];
}

void GridHeader::setFilterText(int logical, const QString& text)
{
    if (logical < 0 || logical >= m_editors.size())
        return;
    // setText() does not emit textEdited, so no debounce starts; apply() emits filterEdited at
    // once unless the text equals the last applied one.
    m_editors[logical]->setText(text);
    apply(logical);
}

QString GridHeader::filterText(int logical) const
{
    return logical >= 0 && logical < m_editors.size() ? m_editors[logical]->text() : QString();
}

void GridHeader::setFilterError(int logical, const QString& error)
{
    if (logical < 0 || logical >= m_editors.size())
        return;
    QLineEdit* editor = m_editors[logical];
    // Starting from the header's palette, an empty error restores the normal look and also clears
    // the tool tip.
    QPalette palette = editor->parentWidget()->palette();
    if (!error.isEmpty())
        palette.setColor(QPalette::Base, QColor(255, 220, 220));
    editor->setPalette(palette);
    editor->setToolTip(error);
}

void GridHeader::flushFilters()
{
    applyPending();
}

QPair<QString, QString> GridHeader::splitTitle(const QString& title)
{
    // Splits at the first bar only: "A|B|C" gives {"A", "B|C"}, and "|B" gives an empty Upper,
    // i.e. a single-level title.
    const qsizetype bar = title.indexOf(u'|');
    if (bar < 0)
        return {QString(), title};
    return {title.left(bar), title.mid(bar + 1)};
}

QString GridHeader::title(int logical) const
{
    return model() ? model()->headerData(logical, Qt::Horizontal).toString() : QString();
}

QPair<int, int> GridHeader::upperRun(int logical) const
{
    const int visual = visualIndex(logical);
    // An unknown logical index has visual -1 and comes back as {-1, -1}.
    if (!m_multiLine || visual < 0)
        return {visual, visual};
    const QString upper = splitTitle(title(logical)).first;
    if (upper.isEmpty())
        return {visual, visual};
    // Walk the screen order both ways, stepping over hidden sections: a group stays one run when a
    // column inside it is hidden, and splits when a foreign column is moved into it.
    auto extend = [&](int from, int step) {
        int edge = from;
        // With screen order A|x, A|y (hidden), A|z, B|w, starting at A|x: A|y is skipped, A|z
        // moves the edge to 2, and B|w stops, giving [0, 2].
        for (int v = from + step; v >= 0 && v < count(); v += step) {
            const int other = logicalIndex(v);
            if (isSectionHidden(other))
                continue;
            if (splitTitle(title(other)).first != upper)
                break;
            edge = v;
        }
        return edge;
    };
    return {extend(visual, -1), extend(visual, +1)};
}

bool GridHeader::hasUpper(int logical) const
{
    return m_multiLine && !splitTitle(title(logical)).first.isEmpty();
}

titlewrap::Wrapped GridHeader::titleLines(int logical) const
{
    const QString full = title(logical);
    const QString shown = m_multiLine ? splitTitle(full).second : full;
    // Room left for text: section width minus both margins and the sort marker.
    const int room = sectionSize(logical) - 2 * textMargin - markerWidth(logical);
    return titlewrap::wrap(fontMetrics(), shown, room, m_multiLine ? maxTitleLines : 1);
}

int GridHeader::wholeWordsWidth(int logical) const
{
    if (!m_multiLine)
        return 0;
    const QFontMetrics metrics = fontMetrics();
    int widest = 0;
    for (const QString& word : splitTitle(title(logical)).second.split(u' ', Qt::SkipEmptyParts))
        widest = qMax(widest, metrics.horizontalAdvance(word));
    // Margins are included: a widest word of 60 pixels gives 68.
    return widest > 0 ? widest + 2 * textMargin : 0;
}

titlewrap::Wrapped GridHeader::upperLines(int logical) const
{
    const auto [first, last] = upperRun(logical);
    int width = 0;
    // Hidden sections inside a run add no width.
    for (int v = first; v <= last; ++v)
        width += isSectionHidden(logicalIndex(v)) ? 0 : sectionSize(logicalIndex(v));
    return titlewrap::wrap(fontMetrics(), splitTitle(title(logical)).first, width - 2 * textMargin,
                           maxTitleLines);
}

int GridHeader::bandHeight(int lines) const
{
    const QFontMetrics metrics = fontMetrics();
    // With a height of 16, a line spacing of 18 and 3 lines: 16 + 2 × 18 + 8 = 60; zero lines
    // count as one.
    return metrics.height() + (qMax(1, lines) - 1) * metrics.lineSpacing() + bandPadding;
}

int GridHeader::upperBandHeight() const
{
    qsizetype lines = 0;
    // The upper band is as tall as the tallest visible Upper, and 0 when no visible section has
    // one.
    for (int logical = 0; logical < count(); ++logical) {
        if (!isSectionHidden(logical) && hasUpper(logical))
            lines = qMax(lines, upperLines(logical).lines.size());
    }
    return lines > 0 ? bandHeight(int(lines)) : 0;
}

int GridHeader::titleHeight() const
{
    const int upper = upperBandHeight();
    int height = bandHeight(1);
    for (int logical = 0; logical < count(); ++logical) {
        if (isSectionHidden(logical))
            continue;
        const int own = bandHeight(int(titleLines(logical).lines.size()));
        // A two-level section stacks the upper band over its own lines, so a single-level title
        // may grow as tall as that stack.
        height = qMax(height, (hasUpper(logical) ? upper : 0) + own);
    }
    return height;
}

int GridHeader::filterHeight() const
{
    if (!m_filterVisible)
        return 0;
    // Before any editor exists, a default QLineEdit's hint gives the height.
    return m_editors.isEmpty() ? QLineEdit().sizeHint().height() : m_editors.first()->sizeHint().height();
}

QSize GridHeader::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(titleHeight() + filterHeight());
    return size;
}

void GridHeader::showEvent(QShowEvent* event)
{
    QHeaderView::showEvent(event);
    // Editors are placed only once the viewport has its final geometry on showing.
    reposition();
}

void GridHeader::mouseReleaseEvent(QMouseEvent* event)
{
    // Taken from the event itself: sectionClicked() carries no modifiers, and the application's
    // modifier state need not match a synthesised click.
    m_clickModifiers = event->modifiers();
    QHeaderView::mouseReleaseEvent(event);
}

void GridHeader::updateGeometries()
{
    // The editors live in a margin below the titles, outside the viewport, so the titles keep
    // their full height in every style and the editors never cover them.
    setViewportMargins(0, 0, 0, filterHeight());
    QHeaderView::updateGeometries();
    // The base layout moves the viewport, and editors sit just below it, so they are placed
    // afterwards.
    reposition();
}

void GridHeader::syncEditors()
{
    // Editors and applied texts stay equal in length, indexed by logical section, growing and
    // shrinking only at the end.
    const int wanted = m_filterVisible ? count() : 0;
    while (m_editors.size() > wanted) {
        delete m_editors.takeLast();
        m_applied.removeLast();
    }
    while (m_editors.size() < wanted) {
        // The lambdas capture this index by value; it stays valid because editors are only
        // appended or removed at the end.
        const int logical = int(m_editors.size());
        auto* editor = new QLineEdit(this);
        editor->setFont(font());
        connect(editor, &QLineEdit::textEdited, this, [this, logical] {
            m_pending.insert(logical);
            m_debounce.start();
        });
        connect(editor, &QLineEdit::editingFinished, this, [this, logical] { apply(logical); });
        editor->installEventFilter(this);
        m_editors.append(editor);
        m_applied.append(QString());
    }
    // Pending indices are dropped, as some may name editors just deleted.
    m_pending.clear();
}

bool GridHeader::isFilterEditor(const QWidget* widget) const
{
    return m_editors.contains(const_cast<QWidget*>(widget));
}

bool GridHeader::eventFilter(QObject* object, QEvent* event)
{
    auto* editor = qobject_cast<QLineEdit*>(object);
    const int logical = editor ? int(m_editors.indexOf(editor)) : -1;
    // Events of objects other than the editors go to the base class.
    if (logical < 0)
        return QHeaderView::eventFilter(object, event);
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            apply(logical);
            // Returning true stops the key, so a dialog's default button does not fire.
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            // clear() emits no textEdited; apply() sends the empty condition unless it was already
            // empty.
            editor->clear();
            apply(logical);
            return true;
        }
    } else if (event->type() == QEvent::ShortcutOverride) {
        // Escape is the editor's own here, not the window's.
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            // Accepting the override makes Qt deliver Escape to the editor as a key press instead
            // of triggering a shortcut.
            event->accept();
            return true;
        }
    } else if (event->type() == QEvent::FocusOut) {
        editor->update(); // the focus frame and the caret go at once
    }
    return QHeaderView::eventFilter(object, event);
}

void GridHeader::reposition()
{
    // Top of the bottom margin that updateGeometries() reserves.
    const int top = viewport()->geometry().bottom() + 1;
    const int height = filterHeight();
    for (int logical = 0; logical < m_editors.size(); ++logical) {
        QLineEdit* editor = m_editors[logical];
        const bool shown = m_filterVisible && logical < count() && !isSectionHidden(logical);
        if (shown)
            editor->setGeometry(sectionViewportPosition(logical), top, sectionSize(logical), height);
        editor->setVisible(shown);
    }
}

void GridHeader::applyPending()
{
    // The set is emptied before applying, since apply() also removes entries from it.
    const QSet<int> pending = std::exchange(m_pending, {});
    for (int logical : pending)
        apply(logical);
}

void GridHeader::apply(int logical)
{
    // Removed even for an out-of-range index, so a stale entry does not linger.
    m_pending.remove(logical);
    if (logical < 0 || logical >= m_editors.size())
        return;
    const QString text = m_editors[logical]->text();
    // Only a real change applies: focus moving in and out of an editor must not refilter.
    if (text == m_applied[logical])
        return;
    m_applied[logical] = text;
    Q_EMIT filterEdited(logical, text);
}

int GridHeader::markerWidth(int logical) const
{
    if (!m_dataset)
        return 0;
    const QList<Dataset::SortKey> keys = m_dataset->sort();
    for (const auto& key : keys) {
        if (key.field != logical)
            continue;
        // Arrow plus gap; with several keys, the width of the key count's digits plus 2 pixels is
        // added, so 12 keys reserve two digits on every sorted column.
        int width = arrowWidth + textMargin;
        if (keys.size() > 1)
            width += fontMetrics().horizontalAdvance(QString::number(keys.size())) + 2;
        return width;
    }
    return 0;
}

void GridHeader::paintBand(QPainter* painter, const QRect& rect, int logical, const QStringList& lines,
                           bool withMarker) const
{
    QStyleOptionHeader option;
    // The style draws only the section's background and frame; text and the sort indicator are
    // drawn here.
    initStyleOptionForIndex(&option, logical);
    option.rect = rect;
    option.text.clear();
    option.sortIndicator = QStyleOptionHeader::None;
    style()->drawControl(QStyle::CE_HeaderSection, &option, painter, this);

    const int marker = withMarker ? markerWidth(logical) : 0;
    // Text keeps its margins and stays clear of the marker.
    const QRect textRect = rect.adjusted(textMargin, 0, -textMargin - marker, 0);
    painter->setPen(option.palette.color(QPalette::ButtonText));
    painter->setFont(font()); // the font the lines were measured with
    painter->drawText(textRect, Qt::AlignCenter, lines.join(u'\n'));
    if (marker == 0)
        return;

    // Reached only when markerWidth() found this field among the sort keys.
    const QList<Dataset::SortKey> keys = m_dataset->sort();
    const auto key =
        std::find_if(keys.begin(), keys.end(), [logical](const auto& k) { return k.field == logical; });
    const int x = rect.right() - marker + 1;
    const int cy = rect.center().y();
    QPainterPath arrow;
    // Ascending points up (apex at cy-3), descending points down.
    if (key->order == Qt::AscendingOrder) {
        arrow.moveTo(x, cy + 3);
        arrow.lineTo(x + arrowWidth, cy + 3);
        arrow.lineTo(x + arrowWidth / 2.0, cy - 3);
    } else {
        arrow.moveTo(x, cy - 3);
        arrow.lineTo(x + arrowWidth, cy - 3);
        arrow.lineTo(x + arrowWidth / 2.0, cy + 3);
    }
    arrow.closeSubpath();
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->fillPath(arrow, option.palette.color(QPalette::ButtonText));
    painter->restore();
    if (keys.size() > 1) {
        QFont small = painter->font();
        // Two thirds of the font height, at least 7 pixels.
        small.setPixelSize(qMax(7, painter->fontMetrics().height() * 2 / 3));
        painter->setFont(small);
        const QRect numberRect(x + arrowWidth + 1, rect.top(), marker - arrowWidth, rect.height());
        painter->drawText(numberRect, Qt::AlignLeft | Qt::AlignVCenter,
                          QString::number(key - keys.begin() + 1));
    }
}

void GridHeader::paintSection(QPainter* painter, const QRect& rect, int logical) const
{
    if (!hasUpper(logical)) {
        paintBand(painter, rect, logical, titleLines(logical).lines, true);
        return;
    }
    const int band = upperBandHeight();
    const auto [first, last] = upperRun(logical);
    const int left = sectionViewportPosition(logicalIndex(first));
    // The run rectangle goes from the first section's left edge to the last one's right edge, in
    // viewport coordinates.
    const int right = sectionViewportPosition(logicalIndex(last)) + sectionSize(logicalIndex(last));
    const QRect runRect(left, rect.top(), right - left, band);
    // Each section paints its own slice of the shared upper title, so all slices agree whichever
    // sections a repaint covers.
    painter->save();
    painter->setClipRect(rect.intersected(runRect));
    paintBand(painter, runRect, logical, upperLines(logical).lines, false);
    painter->restore();
    // The section's own lines fill the space below the upper band.
    paintBand(painter, QRect(rect.left(), rect.top() + band, rect.width(), rect.height() - band), logical,
              titleLines(logical).lines, true);
}

QString GridHeader::overflowingTitle(int logical, const QPoint& pos) const
{
    const auto [upper, lower] = splitTitle(title(logical));
    // A pointer within the upper band of a two-level section asks about the Upper.
    if (hasUpper(logical) && pos.y() < upperBandHeight())
        return upperLines(logical).complete ? QString() : upper;
    // Empty when the lines fit; otherwise the Lower, or the whole title with multi-line titles
    // off.
    return titleLines(logical).complete ? QString() : (m_multiLine ? lower : title(logical));
}

bool GridHeader::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int logical = logicalIndexAt(help->pos());
        // With tool tips off or no section under the pointer, any shown tip is hidden.
        const QString text = m_toolTips && logical >= 0 ? overflowingTitle(logical, help->pos()) : QString();
        if (text.isEmpty())
            QToolTip::hideText();
        else // explicit rich text, escaped: a title with "<" must not turn into markup
            QToolTip::showText(help->globalPos(), u"<qt>"_s + text.toHtmlEscaped() + u"</qt>"_s, viewport());
        // The event is consumed either way, so the base class shows no tip of its own.
        return true;
    }
    return QHeaderView::viewportEvent(event);
}
