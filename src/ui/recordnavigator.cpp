/*
 * Builds a strip of tool buttons that move through, edit and bookmark a Dataset. Each click goes
 * through trigger, which runs act under ui::guarded so a failing dataset call shows an error, then
 * recomputes which buttons are enabled. The same updateButtons runs on every dataset signal
 * connected in setDataset, so the buttons follow the dataset's open state, position, editing state
 * and read-only flag. The saved bookmark lives in m_bookmark and is cleared when the dataset is
 * replaced or reopened.
 */
#include "ui/recordnavigator.h"

#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/services.h"

#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>

using namespace Qt::StringLiterals;

namespace {

using Button = RecordNavigator::Button;
// This order is the left-to-right order of the buttons and the set that setVisibleButtons walks. A
// Button value missing here gets no button at all.
constexpr Button allButtons[] = {
    Button::First,        Button::PriorPage,    Button::Prior,  Button::Next, Button::NextPage,
    Button::Last,         Button::Append,       Button::Delete, Button::Edit, Button::Cancel,
    Button::SaveBookmark, Button::GotoBookmark, Button::Filter};

// Small painted arrows: a bar and one or two triangles pointing left or right.
QIcon arrowIcon(int triangles, bool left, bool bar, const QColor& ink)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const int width = 5;
    // Centres the drawing in the 16-pixel square. Two triangles without a bar give x = 8 - 10 / 2
    // = 3, covering 3 to 13. One triangle with a bar gives 8 - 7 / 2 = 5 by integer division.
    int x = 8 - (triangles * width + (bar ? 2 : 0)) / 2;
    // The bar is 2 wide and advances x, so it sits before the triangles when pointing left and
    // after them when pointing right.
    auto drawBar = [&] {
        painter.fillRect(QRectF(x, 3, 2, 10), ink);
        x += 2;
    };
    if (bar && left)
        drawBar();
    for (int i = 0; i < triangles; ++i) {
        QPainterPath path;
        // Each triangle spans 5 pixels across and rows 3 to 13, with its point at row 8.
        if (left) {
            path.moveTo(x + width, 3);
            path.lineTo(x, 8);
            path.lineTo(x + width, 13);
        } else {
            path.moveTo(x, 3);
            path.lineTo(x + width, 8);
            path.lineTo(x, 13);
        }
        path.closeSubpath();
        painter.fillPath(path, ink);
        x += width;
    }
    if (bar && !left)
        drawBar();
    return QIcon(pixmap);
}

QIcon buttonIcon(Button button, const QStyle* style, const QColor& ink)
{
    switch (button) {
    case Button::First:
        return arrowIcon(1, true, true, ink);
    case Button::PriorPage:
        return arrowIcon(2, true, false, ink);
    case Button::Prior:
        return arrowIcon(1, true, false, ink);
    case Button::Next:
        return arrowIcon(1, false, false, ink);
    case Button::NextPage:
        return arrowIcon(2, false, false, ink);
    case Button::Last:
        return arrowIcon(1, false, true, ink);
    case Button::Append:
        return style->standardIcon(QStyle::SP_FileIcon);
    case Button::Delete:
        return style->standardIcon(QStyle::SP_TrashIcon);
    case Button::Edit:
        return style->standardIcon(QStyle::SP_FileDialogDetailedView);
    case Button::Cancel:
        return style->standardIcon(QStyle::SP_DialogCancelButton);
    case Button::SaveBookmark:
        return style->standardIcon(QStyle::SP_DialogSaveButton);
    case Button::GotoBookmark:
        return style->standardIcon(QStyle::SP_DialogYesButton);
    case Button::Filter:
        return style->standardIcon(QStyle::SP_FileDialogContentsView);
    }
    return {};
}

} // namespace

RecordNavigator::RecordNavigator(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    // The arrow ink is read from the palette once, at construction.
    const QColor ink = palette().color(QPalette::ButtonText);
    for (Button button : allButtons) {
        auto* tool = new QToolButton(this);
        tool->setIcon(buttonIcon(button, style(), ink));
        tool->setToolTip(hint(button));
        tool->setAutoRaise(false);
        // Buttons take no focus, so clicking one leaves keyboard focus where it was.
        tool->setFocusPolicy(Qt::NoFocus);
        connect(tool, &QToolButton::clicked, this, [this, button] { trigger(button); });
        layout->addWidget(tool);
        m_buttons.insert(button, tool);
    }
    layout->addStretch();
    // With no dataset yet, this disables every button.
    updateButtons();
}

QString RecordNavigator::hint(Button button)
{
    switch (button) {
    case Button::First:
        return u"Первая запись"_s;
    case Button::PriorPage:
        return u"Предыдущая страница"_s;
    case Button::Prior:
        return u"Предыдущая запись"_s;
    case Button::Next:
        return u"Следующая запись"_s;
    case Button::NextPage:
        return u"Следующая страница"_s;
    case Button::Last:
        return u"Последняя запись"_s;
    case Button::Append:
        return u"Добавить запись"_s;
    case Button::Delete:
        return u"Удалить запись"_s;
    case Button::Edit:
        return u"Редактировать запись"_s;
    case Button::Cancel:
        return u"Отмена"_s;
    case Button::SaveBookmark:
        return u"Сохранить закладку"_s;
    case Button::GotoBookmark:
        return u"Перейти к закладке"_s;
    case Button::Filter:
        return u"Фильтр"_s;
    }
    return {};
}

void RecordNavigator::setDataset(Dataset* dataset)
{
    // Old connections are dropped so the previous dataset no longer updates this strip. The
    // bookmark is cleared because it belongs to that dataset.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_bookmark = -1;
    if (dataset) {
        for (auto signal : {&Dataset::afterOpen, &Dataset::afterClose, &Dataset::afterScroll, &Dataset::reset,
                            &Dataset::reordered})
            connect(dataset, signal, this, &RecordNavigator::updateButtons);
        connect(dataset, &Dataset::stateChanged, this, &RecordNavigator::updateButtons);
        connect(dataset, &Dataset::rowRemoved, this, &RecordNavigator::updateButtons);
        connect(dataset, &Dataset::rowInserted, this, &RecordNavigator::updateButtons);
        connect(dataset, &Dataset::readOnlyChanged, this, &RecordNavigator::updateButtons);
        // A new open renews the row ids: an old bookmark would name an unrelated row.
        connect(dataset, &Dataset::afterOpen, this, [this] { m_bookmark = -1; });
    }
    updateButtons();
}

void RecordNavigator::setVisibleButtons(const QList<Button>& buttons)
{
    // Buttons not in the list are hidden.
    for (Button button : allButtons)
        m_buttons[button]->setVisible(buttons.contains(button));
}

void RecordNavigator::setButtonVisible(Button button, bool visible)
{
    m_buttons[button]->setVisible(visible);
}

void RecordNavigator::trigger(Button button)
{
    // A disabled button does nothing, even when triggered from code.
    if (!m_buttons[button]->isEnabled())
        return;
    // Buttons are re-evaluated after the action whether or not it threw, so the strip matches the
    // dataset either way.
    ui::guarded([&] { act(button); });
    updateButtons();
}

void RecordNavigator::act(Button button)
{
    // Only enabled buttons reach here, and without an open dataset every button is disabled, so
    // m_dataset is set.
    Dataset& data = *m_dataset;
    switch (button) {
    case Button::First:
        data.first();
        break;
    case Button::PriorPage:
        // Page moves go pageSize rows at a time in either direction.
        data.moveBy(-pageSize);
        break;
    case Button::Prior:
        data.prior();
        break;
    case Button::Next:
        data.next();
        break;
    case Button::NextPage:
        data.moveBy(pageSize);
        break;
    case Button::Last:
        data.last();
        break;
    case Button::Append:
        data.append();
        break;
    case Button::Delete:
        // With confirmation on, only a Yes deletes; Yes is the default button.
        if (!m_confirmDelete ||
            messages().ask(u"Удалить запись?"_s, u"Удаление"_s, QMessageBox::Critical, QMessageBox::Yes))
            data.deleteRecord();
        break;
    case Button::Edit:
        data.edit();
        break;
    case Button::Cancel:
        data.cancel();
        break;
    case Button::SaveBookmark:
        // The saved value is kept until a new dataset or a reopen clears it.
        m_bookmark = data.bookmark();
        break;
    case Button::GotoBookmark:
        data.gotoBookmark(m_bookmark);
        break;
    case Button::Filter:
        Q_EMIT filterRequested();
        break;
    }
}

void RecordNavigator::updateButtons()
{
    const bool open = m_dataset && m_dataset->isOpen();
    // A closed dataset counts as empty; with it every button is disabled, Filter included.
    const bool empty = !open || m_dataset->isEmpty();
    const bool editing = open && m_dataset->isEditing();
    const bool canModify = open && !m_dataset->isReadOnly();
    // back and forward follow bof and eof, so on the first row First, PriorPage and Prior are off.
    const bool back = open && !empty && !m_dataset->bof();
    const bool forward = open && !empty && !m_dataset->eof();
    // GotoBookmark is on only while the bookmarked row still has a position. Edit is off during
    // editing, and Cancel is on only during it.
    const QHash<Button, bool> enabled{
        {Button::First, back},
        {Button::PriorPage, back},
        {Button::Prior, back},
        {Button::Next, forward},
        {Button::NextPage, forward},
        {Button::Last, forward},
        {Button::Append, canModify},
        {Button::Delete, canModify && !empty},
        {Button::Edit, canModify && !empty && !editing},
        {Button::Cancel, editing},
        {Button::SaveBookmark, !empty},
        {Button::GotoBookmark, open && m_bookmark >= 0 && m_dataset->positionOf(m_bookmark) >= 0},
        {Button::Filter, open},
    };
    // Every button has an entry, so the hash's iteration order does not matter.
    for (auto it = enabled.begin(); it != enabled.end(); ++it)
        m_buttons[it.key()]->setEnabled(it.value());
}
