#include "search/form_find_o.h"

#include "db/connection.h"
#include "requests/addlines.h"
#include "requests/requestoperations.h"
#include "ui/datagrid.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/recordnavigator.h"
#include "ui/services.h"
#include "ui/uihelpers.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

TForm_find_o::TForm_find_o(Connection& ADOConnection1, RequestOperations& requests, QWidget* parent)
    : QDialog(parent), m_connection(ADOConnection1), m_requests(requests)
{
    setObjectName(u"Form_find_o"_s);
    setWindowTitle(u"Поиск оснастки"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));
    resize(ui::px(952), ui::px(575));
    ADODataSet_find_o.setObjectName(u"ADODataSet_find_o"_s);
    ADODataSet_find_o.setConnection(&ADOConnection1);
    ADODataSet_find_o.setReadOnly(true);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildSearchStrip());
    buildGrid();
    layout->addWidget(DBGridEh_find_o, 1);
    layout->addWidget(buildBottomStrip());

    ui::connectGuarded(BitBtn_find, [this] { BitBtn_findClick(); });
    ui::connectGuarded(BitBtn1, [this] { BitBtn1Click(); });
    ui::connectGuarded(BitBtn3, [this] { BitBtn3Click(); });
    ui::connectGuarded(BitBtn2, [this] { BitBtn2Click(); });
}

TForm_find_o::~TForm_find_o() = default;

// ---------------------------------------------------------------------------------------------
// Layout

QPushButton* TForm_find_o::button(const QString& caption, const char* name)
{
    auto* result = new QPushButton(caption);
    result->setObjectName(QString::fromUtf8(name));
    // A button never takes the focus, so Enter and the arrow keys always reach the text boxes, and
    // never becomes the dialog's default button, so Enter never presses it.
    result->setFocusPolicy(Qt::NoFocus);
    result->setAutoDefault(false);
    return result;
}

QWidget* TForm_find_o::buildSearchStrip()
{
    Panel2 = new QWidget;
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setFixedHeight(ui::px(81));

    Label3 = new QLabel(u"Обозначение"_s);
    Label3->setObjectName(u"Label3"_s);
    Edit1 = new QLineEdit;
    Edit1->setObjectName(u"Edit1"_s);
    BitBtn1 = button(u"*"_s, "BitBtn1");
    Label1 = new QLabel(u"Изготовитель"_s);
    Label1->setObjectName(u"Label1"_s);
    Edit2 = new QLineEdit;
    Edit2->setObjectName(u"Edit2"_s);
    BitBtn3 = button(u"*"_s, "BitBtn3");
    for (QPushButton* star : {BitBtn1, BitBtn3})
        star->setFixedSize(ui::px(25), ui::px(25));
    BitBtn_find = button(u"Найти"_s, "BitBtn_find");
    BitBtn_find->setFixedSize(ui::px(100), ui::px(33));

    auto* grid = new QGridLayout(Panel2);
    grid->setContentsMargins(ui::px(8), ui::px(6), ui::px(12), ui::px(6));
    grid->setHorizontalSpacing(ui::px(8));
    grid->addWidget(Label3, 0, 0);
    grid->addWidget(Edit1, 0, 1);
    grid->addWidget(BitBtn1, 0, 2);
    grid->addWidget(Label1, 1, 0);
    grid->addWidget(Edit2, 1, 1);
    grid->addWidget(BitBtn3, 1, 2);
    grid->addItem(new QSpacerItem(ui::px(24), 0, QSizePolicy::Fixed, QSizePolicy::Minimum), 0, 3);
    grid->addWidget(BitBtn_find, 0, 4, 2, 1, Qt::AlignVCenter);
    grid->setColumnStretch(1, 1);
    return Panel2;
}

void TForm_find_o::buildGrid()
{
    DBGridEh_find_o = new DataGrid;
    DBGridEh_find_o->setObjectName(u"DBGridEh_find_o"_s);
    DBGridEh_find_o->setReadOnly(true);
    DBGridEh_find_o->setRowMarksEnabled(true);
    DBGridEh_find_o->setRecordNumbersVisible(true);
    DBGridEh_find_o->setFilterRowVisible(true);
    DBGridEh_find_o->setFindEnabled(true);
    DBGridEh_find_o->setColumnsResizable(true);
    DBGridEh_find_o->setFitWidths(true);
    DBGridEh_find_o->setColumns({
        {u"Код_Оснастки"_s, {}, 0, 0, false},
        {u"Цех"_s, {}, 0, 0, true},
        {u"Обозначение"_s, {}, 118, 0, true},
        {u"Наименование"_s, {}, 158, 0, true},
        {u"Примечания"_s, {}, 134, 0, true},
        {u"Цех_Изг"_s, {}, 163, 0, true},
    });
    DBGridEh_find_o->setDataset(&ADODataSet_find_o);
    // Tab leaves the grid for the text boxes instead of walking its cells; a click still focuses it.
    DBGridEh_find_o->setTabKeyNavigation(false);
    DBGridEh_find_o->setFocusPolicy(Qt::ClickFocus);
}

QWidget* TForm_find_o::buildBottomStrip()
{
    Panel1 = new QWidget;
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(ui::px(41));

    cxDBNavigator4 = new RecordNavigator;
    cxDBNavigator4->setObjectName(u"cxDBNavigator4"_s);
    cxDBNavigator4->setDataset(&ADODataSet_find_o);
    using Button = RecordNavigator::Button;
    cxDBNavigator4->setVisibleButtons({Button::First, Button::Prior, Button::Next, Button::Last});
    cxDBNavigator4->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    BitBtn2 = button(u"Копировать"_s, "BitBtn2");
    BitBtn2->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    BitBtn2->setMinimumSize(ui::px(120), ui::px(33));

    auto* strip = new QHBoxLayout(Panel1);
    strip->setContentsMargins(ui::px(8), 0, ui::px(12), 0);
    strip->addWidget(cxDBNavigator4, 0, Qt::AlignVCenter);
    strip->addStretch(1);
    strip->addWidget(BitBtn2, 0, Qt::AlignVCenter);
    return Panel1;
}

// ---------------------------------------------------------------------------------------------
// Statements

QString TForm_find_o::catalogueStatement(const QString& workshop)
{
    return u"SELECT TOP (100) PERCENT dbo.Таблица_Оснастка.Код_Оснастки, dbo.Таблица_Оснастка.Цех, "
           u"dbo.Таблица_Оснастка.Обозначение,                "
           u"dbo.Таблица_Оснастка.Наименование, dbo.Таблица_Оснастка.Примечания, "
           u"dbo.View_Izg_max_date.Цех_Изг "
           u"FROM  dbo.Таблица_Оснастка LEFT OUTER JOIN                "
           u"dbo.View_Izg_max_date ON dbo.Таблица_Оснастка.Код_Оснастки = dbo.View_Izg_max_date.Код_Оснастки "
           u"GROUP BY dbo.Таблица_Оснастка.Код_Оснастки, dbo.Таблица_Оснастка.Цех, "
           u"dbo.Таблица_Оснастка.Обозначение, dbo.Таблица_Оснастка.Наименование,                "
           u"dbo.Таблица_Оснастка.Примечания, dbo.View_Izg_max_date.Цех_Изг "
           u"HAVING (dbo.Таблица_Оснастка.Цех = '"_s +
           Connection::escapeText(workshop) + u"'"_s + u") "_s +
           u"ORDER BY dbo.Таблица_Оснастка.Обозначение"_s;
}

QString TForm_find_o::searchFilterText(const QString& designation, const QString& manufacturer)
{
    // The typed text goes between quotes: an apostrophe in it is doubled, so that it is searched for
    // rather than ending the quoted text.
    const auto pattern = [](QString typed) { return Connection::escapeText(typed.replace(u'*', u'%')); };
    QString filter;
    if (!designation.isEmpty())
        filter = u"(Обозначение LIKE '"_s + u"%"_s + pattern(designation) + u"%"_s + u"'"_s + u") "_s;
    if (!manufacturer.isEmpty()) {
        if (!filter.isEmpty())
            filter += u" and "_s;
        filter += u" (Цех_Изг LIKE "_s + u"'"_s + u"%"_s + pattern(manufacturer) + u"%"_s + u"'"_s + u")"_s;
    }
    return filter;
}

// ---------------------------------------------------------------------------------------------
// Handlers

void TForm_find_o::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The window sees every key of its controls before they do: Enter in the text boxes, and the
    // release of Down and Up wherever the focus is (a line edit would keep that release to itself).
    qApp->installEventFilter(this);
    if (event->spontaneous())
        return;
    if (const QScreen* shown = screen())
        move(shown->availableGeometry().center() - rect().center());
    ui::guarded([this] { FormShow(); });
}

void TForm_find_o::hideEvent(QHideEvent* event)
{
    qApp->removeEventFilter(this);
    QDialog::hideEvent(event);
}

void TForm_find_o::FormShow()
{
    const Dataset& requestList = m_requests.requestList();
    const QString workshop = addlines::currentText(requestList, u"Цех"_s);
    const QString manufacturer = addlines::currentText(requestList, u"Цех_Изг"_s);
    ADODataSet_find_o.close();
    ADODataSet_find_o.setCommandText(catalogueStatement(workshop));
    ADODataSet_find_o.open();
    Edit2->setText(manufacturer);
    BitBtn_findClick();
    Edit1->setFocus();
}

void TForm_find_o::BitBtn_findClick()
{
    // Set while filtering is on, the new text replaces the old one in a single pass over the rows.
    ADODataSet_find_o.setFilterText(searchFilterText(Edit1->text(), Edit2->text()));
    ADODataSet_find_o.setFiltered(true);
}

void TForm_find_o::BitBtn1Click()
{
    Edit1->clear();
    BitBtn_findClick();
}

void TForm_find_o::BitBtn3Click()
{
    Edit2->clear();
    BitBtn_findClick();
}

bool TForm_find_o::Edit1KeyPress(int key)
{
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return false;
    BitBtn_findClick();
    return true;
}

bool TForm_find_o::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if ((type != QEvent::KeyPress && type != QEvent::KeyRelease) || !watched->isWidgetType() ||
        static_cast<QWidget*>(watched)->window() != this)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (type == QEvent::KeyRelease) {
        if (key != Qt::Key_Down && key != Qt::Key_Up)
            return false;
        // Spent here: a control that ignores it would hand it to its parent, and the focus would
        // move twice.
        FormKeyUp(key);
        return true;
    }
    if (watched != Edit1 && watched != Edit2)
        return false;
    bool used = false;
    // An error of the search is shown and the key spent either way: Enter must not go on to the
    // dialog, which takes it for a press of a default button.
    const bool ran = ui::guarded([&] { used = Edit1KeyPress(key); });
    return used || !ran;
}

void TForm_find_o::FormKeyUp(int key)
{
    if (key == Qt::Key_Down)
        focusNextPrevChild(true);
    else if (key == Qt::Key_Up)
        focusNextPrevChild(false);
}

bool TForm_find_o::focusNextPrevChild(bool next)
{
    // The two text boxes are the only stops. Everything else stands after them in the order, so
    // from there the next stop is the first box and the previous one the second.
    QWidget* focused = focusWidget();
    QLineEdit* target = nullptr;
    if (focused == Edit1)
        target = Edit2;
    else if (focused == Edit2)
        target = Edit1;
    else
        target = next ? Edit1 : Edit2;
    target->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    return true;
}

void TForm_find_o::BitBtn2Click()
{
    if (!ADODataSet_find_o.isOpen() || ADODataSet_find_o.isEmpty())
        return;
    const Dataset& requestList = m_requests.requestList();
    const qint64 requestCode = addlines::currentRequestCode(requestList);
    const QList<Dataset::RowId> marked = DBGridEh_find_o->markedRowIds();
    const QList<Dataset::RowId> chosen = marked.isEmpty() ? QList{ADODataSet_find_o.bookmark()} : marked;
    const auto rows = addlines::confirmRepeats(m_connection, requestList, ADODataSet_find_o, chosen);
    if (!rows)
        return;
    if (rows->isEmpty()) {
        addlines::reportNothingNew(requestList);
        return;
    }
    if (marked.isEmpty()) {
        m_connection.exec(
            addlines::addLineStatement(requestCode, ADODataSet_find_o.value(u"Код_Оснастки"_s).toLongLong()));
        messages().inform(u"Оснастка добавлена!"_s, u"Предупреждение"_s);
    } else {
        addlines::addRows(m_connection, requestCode, ADODataSet_find_o, *rows);
        messages().inform(u"Оснастка добавлена!"_s, u"Предупреждение"_s);
        DBGridEh_find_o->clearMarks();
    }
    addlines::refreshAfterAdding(m_requests, requestCode);
}
