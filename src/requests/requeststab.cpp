/*
 * Builds the request tab. An upper grid shows the request list MemTableEh_za, and a lower editable
 * grid shows the current request's lines ADODataSet_za_sp, split vertically, with toolbars for the
 * request commands, approval, printing and Excel export. Every change of the request list's row
 * runs MemTableEh_zaAfterScroll, which sets which line columns are editable, the approval caption
 * and the lines' export name, then re-reads the lines. Row changes made inside scrolling() keep
 * their first error and rethrow it when the outermost call ends; other row changes report errors
 * through ui::guarded.
 */
#include "requests/requeststab.h"

#include "db/connection.h"
#include "requests/addlines.h"
#include "requests/approval.h"
#include "requests/linecommands.h"
#include "requests/requestcommands.h"
#include "requests/requestprinter.h"
#include "search/form_find_o.h"
#include "ui/boundcontrols.h"
#include "ui/datagrid.h"
#include "ui/exporttoexcel.h"
#include "ui/guard.h"
#include "ui/modalrunner.h"
#include "ui/recordnavigator.h"
#include "ui/services.h"
#include "ui/toolbaricons.h"
#include "ui/uihelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 paleYellow = 15925247; // red 255, green 255, blue 242
constexpr quint32 lightGreen = 14024618; // red 170, green 255, blue 213: the shortage legend's green
const QColor maroon(128, 0, 0);
const QColor teal(0, 128, 128);

// A yellow header strip with a maroon bold caption, as both panels of the tab have.
void styleHeader(QWidget* header)
{
    // Without auto-fill, the widget does not paint its Window colour, so the yellow strip would
    // not show.
    header->setAutoFillBackground(true);
    QPalette palette = header->palette();
    palette.setColor(QPalette::Window, ui::colorFromBgr(paleYellow));
    palette.setColor(QPalette::WindowText, maroon);
    header->setPalette(palette);
    header->setFont(ui::designFont(u"Tahoma"_s, 15, true));
}

QWidget* separator()
{
    // An empty widget of fixed width serves as a gap between toolbar buttons.
    auto* line = new QWidget;
    line->setFixedWidth(ui::px(8));
    return line;
}

} // namespace

RequestsTab::RequestsTab(Connection& ADOConnection1, QWidget* parent)
    : QWidget(parent), m_connection(ADOConnection1)
{
    setObjectName(u"TabSheet_za"_s);
    MemTableEh_za.setObjectName(u"MemTableEh_za"_s);
    MemTableEh_za.setConnection(&ADOConnection1);
    // The request list is only read; changes to requests go through statements and dialogs, never
    // through this dataset.
    MemTableEh_za.setReadOnly(true);
    ADODataSet_za_sp.setObjectName(u"ADODataSet_za_sp"_s);
    ADODataSet_za_sp.setConnection(&ADOConnection1);
    // Edits made in the lines grid are saved through View_Заявки_сп, with each row identified by
    // ID.
    ADODataSet_za_sp.setUpdateTable(u"View_Заявки_сп"_s, u"ID"_s);

    // The layout is built first because the approval command and the toolbar connections use the
    // buttons it creates.
    buildLayout();
    m_approval = std::make_unique<ApprovalCommand>(*this, ADOConnection1);
    connectToolbar();
    // From here on, every row change of the request list reaches onRequestScrolled, including the
    // one caused by opening it in setUpForUser.
    connect(&MemTableEh_za, &Dataset::afterScroll, this, &RequestsTab::onRequestScrolled);
}

void RequestsTab::connectToolbar()
{
    ui::connectGuarded(ToolButton3, [this] { ToolButton3Click(); });
    ui::connectGuarded(BitBtn_utv, [this] { m_approval->BitBtn_utvClick(); });
    // A RequestPrinter is built per click, with the top-level window as the parent of its preview.
    ui::connectGuarded(BitBtn_print_za, [this] { RequestPrinter(*this, window()).BitBtn_print_zaClick(); });
    ui::connectGuarded(BitBtn_test, [this] { RequestPrinter(*this, window()).BitBtn_testClick(); });
}

void RequestsTab::setDataModule(TDM& DM, std::function<TForm_Izg&()> formIzg)
{
    // The commands get the tab as their RequestOperations, the tab as dialog parent and a callback
    // for the tab's tooling search. m_user is copied into them here, so a later setUpForUser does
    // not change the user they see. Until this runs, the New, Edit and Delete buttons do nothing.
    m_commands = std::make_unique<RequestCommands>(
        *this, m_connection, DM, std::move(formIzg), [this] { openToolingSearch(); }, m_user, this);
    ui::connectGuarded(ToolButton1, [this] { m_commands->ToolButton1Click(); });
    ui::connectGuarded(ToolButton_Red, [this] { m_commands->ToolButton_RedClick(); });
    ui::connectGuarded(ToolButton_del_za, [this] { m_commands->ToolButton_del_zaClick(); });
}

void RequestsTab::setLineEditor(TForm_za_sp_R& Form_za_sp_R)
{
    // LineCommands also copies m_user at this point. Until this runs, the two line commands below
    // do nothing.
    m_lineCommands = std::make_unique<LineCommands>(*this, m_connection, Form_za_sp_R, m_user);
}

void RequestsTab::openToolingSearch()
{
    // The tooling search window is created on first use, owned by the tab as its Qt parent, and
    // reused at every later opening.
    if (!m_toolingSearch)
        m_toolingSearch = new TForm_find_o(m_connection, *this, this);
    modalRunner().run(*m_toolingSearch);
}

void RequestsTab::ToolButton_red_spClick()
{
    if (m_lineCommands)
        m_lineCommands->ToolButton_red_spClick();
}

void RequestsTab::ToolButton_del_spClick()
{
    if (m_lineCommands)
        m_lineCommands->ToolButton_del_spClick();
}

QString RequestsTab::requestStatement(const TTek_polz& user)
{
    // Users who see all workshops get every request; others get only their workshop's. Both lists
    // show the newest year and number first. For example, КодЦеха 5 gives "WHERE (Код_Цеха =5)".
    if (user.seesAllWorkshops())
        return u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s;
    return u"select * FROM  dbo.View_Заявки WHERE (Код_Цеха ="_s + QString::number(user.КодЦеха) +
           u") ORDER BY Год DESC, НомерЗаявки DESC"_s;
}

QString RequestsTab::requestCaption(const TTek_polz& user)
{
    QString caption = u"Заявки "_s;
    // The workshop's name is added only for a crib user who is limited to their own workshop.
    if (user.Призн_ИРК && !user.seesAllWorkshops())
        caption += u" цеха  "_s + user.Цех;
    return caption;
}

void RequestsTab::setUpForUser(const TTek_polz& user)
{
    // m_user is stored before the list opens, because opening runs the current-request step, which
    // reads m_user to decide column editability and the approval caption.
    m_user = user;
    MemTableEh_za.close();
    MemTableEh_za.setCommandText(requestStatement(user));
    // The list opens inside scrolling, so an error in the step it triggers comes out of this call
    // instead of being shown on the spot.
    scrolling([this] { MemTableEh_za.open(); });
    m_debugPrintAction->setVisible(user.test);
    // A crib user sees only one workshop, so the Цех column would repeat the same value and is
    // hidden.
    const bool workshopCrib = user.Призн_ИРК && !user.seesAllWorkshops();
    DBGridEh_za->setColumnVisible(u"Цех"_s, !workshopCrib);
    Panel_zag_za->setText(requestCaption(user));
}

RequestsTab::~RequestsTab() = default;

void RequestsTab::buildLayout()
{
    auto* Panel_za = new QWidget;
    Panel_za->setObjectName(u"Panel_za"_s);
    auto* upper = new QVBoxLayout(Panel_za);
    upper->setContentsMargins(0, 0, 0, 0);
    upper->setSpacing(0);

    Panel_zag_za = new QLabel(u"Заявки "_s);
    Panel_zag_za->setObjectName(u"Panel_zag_za"_s);
    Panel_zag_za->setFixedHeight(ui::px(23));
    Panel_zag_za->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    styleHeader(Panel_zag_za);
    upper->addWidget(Panel_zag_za);

    buildRequestGrid();
    upper->addWidget(DBGridEh_za, 1);
    upper->addWidget(buildToolbar());

    Panel_za_sp = new QWidget;
    Panel_za_sp->setObjectName(u"Panel_za_sp"_s);
    auto* lower = new QVBoxLayout(Panel_za_sp);
    lower->setContentsMargins(0, 0, 0, 0);
    lower->setSpacing(0);
    lower->addWidget(buildLinesHeader());
    buildLinesGrid();
    lower->addWidget(DBGridEh_za_sp, 1);

    Splitter1 = new QSplitter(Qt::Vertical);
    Splitter1->setObjectName(u"Splitter1"_s);
    Splitter1->setHandleWidth(ui::px(7));
    Splitter1->setChildrenCollapsible(false);

    Splitter1->addWidget(Panel_za);
    Splitter1->addWidget(Panel_za_sp);
    // Extra height goes to the request list, and the lines panel keeps its size. The start sizes
    // are 663 - 337 = 326 for the upper panel and 337 for the lower one, both scaled by ui::px.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    Splitter1->setSizes({ui::px(663 - 337), ui::px(337)});
    // The handle alone is coloured: a style sheet on the splitter itself would reach every control
    // below it and override their own fonts and colours.
    QSplitterHandle* handle = Splitter1->handle(1);
    handle->setCursor(Qt::SizeVerCursor);
    handle->setAutoFillBackground(true);
    QPalette tealBackground = handle->palette();
    tealBackground.setColor(QPalette::Window, teal);
    handle->setPalette(tealBackground);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Splitter1);
}

void RequestsTab::buildRequestGrid()
{
    DBGridEh_za = new DataGrid;
    DBGridEh_za->setObjectName(u"DBGridEh_za"_s);
    DBGridEh_za->setDataset(&MemTableEh_za);
    DBGridEh_za->setColumns({
        {u"КодЗаявки"_s, {}, 30, 0, false},
        {u"Цех"_s, {}, 60, 60, true},
        {u"Год"_s, {}, 54, 60, true},
        {u"НомерЗаявки"_s, u"№ Заявки"_s, 42, 90, true},
        {u"Код_Цеха"_s, {}, 0, 0, false},
        {u"КодИзготовителя"_s, {}, 63, 0, false},
        {u"Цех_Изг"_s, u"Изготовитель"_s, 102, 0, true},
        {u"Причина"_s, u"Причина Заявки"_s, 244, 0, true},
        {u"ДатаЗаявки"_s, u"Дата создания"_s, 102, 0, false},
        {u"ЗаявкаУтвЦехом"_s, {}, 65, 0, true},
        {u"Статус"_s, {}, 101, 0, true},
        {u"СтатусОПП"_s, {}, 0, 0, false},
        {u"ПримечаниеИРК"_s, {}, 116, 0, true},
        {u"ПримечаниеОПП"_s, {}, 212, 0, false},
        {u"Create_Data"_s, u"Дата создания заявки"_s, 50, 0, false},
        {u"Create_user"_s, u"Создал"_s, 50, 0, false},
    });
    DBGridEh_za->setReadOnly(true);
    DBGridEh_za->useListSwitches();
    DBGridEh_za->setFilterRowVisible(true);
    DBGridEh_za->setRecordNumbersVisible(true);
    DBGridEh_za->setExportName(u"Заявки"_s);
    // The colours of each cell are chosen per row by DBGridEh_zaDrawColumnCell; the field argument
    // is not used.
    DBGridEh_za->setCellPainter([this](int position, int field, CellColours& colours) {
        DBGridEh_zaDrawColumnCell(position, field, colours);
    });
}

void RequestsTab::buildLinesGrid()
{
    const QColor yellow = ui::colorFromBgr(paleYellow);
    const QColor menuBar = palette().color(QPalette::Button);
    DBGridEh_za_sp = new DataGrid;
    DBGridEh_za_sp->setObjectName(u"DBGridEh_za_sp"_s);
    DBGridEh_za_sp->setDataset(&ADODataSet_za_sp);
    DBGridEh_za_sp->setColumns({
        {u"ID"_s, {}, 0, 0, false, true},
        {u"КодЗаявки"_s, {}, 65, 0, false, true},
        {u"Код_Оснастки"_s, {}, 63, 0, false, true},
        {u"Код_Изд"_s, {}, 0, 0, false, true},
        {u"Ном_пп"_s, u"№ п/п"_s, 27, 50, true, true, yellow},
        {u"Усл_Обоз"_s, u"Изделие"_s, 68, 0, true, true},
        {u"Наим_Обоз"_s, u"Наименование Обозначение"_s, 277, 0, true, true},
        {u"ДСЕ"_s, {}, 101, 0, true, true},
        {u"Расх/Ост"_s, u"Ср.мес.Расх/Остаток"_s, 56, 0, true, true},
        {u"КолЗаказ"_s, u"Заказываемое кол-во"_s, 48, 50, true, true, yellow},
        {u"Цена"_s, {}, 48, 0, true, true, yellow},
        {u"ОриентСтоим"_s, {}, 74, 100, true, true, menuBar},
        {u"Номер запроса"_s, {}, 50, 0, true, true},
        {u"Поставщик"_s, {}, 100, 0, true, true},
        {u"Дата запроса"_s, {}, 80, 0, true, true},
        {u"Номер счета"_s, {}, 50, 0, true, true},
        {u"Дата счета"_s, {}, 50, 0, true, true},
        {u"Срок получения"_s, {}, 80, 80, true, true},
        {u"ДатаПолучения"_s, {}, 80, 80, true, true},
        {u"НомерТребов"_s, {}, 50, 80, true, true},
        {u"Зак_ИРК"_s, {}, 0, 0, false, true},
        {u"ID_Поставщик"_s, {}, 0, 0, false, true},
        {u"КодДСЕ"_s, {}, 63, 0, false, true},
    });
    // The grid itself accepts edits, but MemTableEh_zaAfterScroll first makes every column
    // read-only. It then opens only editableLineFields, and only for users who see all workshops,
    // on requests not approved.
    DBGridEh_za_sp->setReadOnly(false);
    DBGridEh_za_sp->useListSwitches();
    DBGridEh_za_sp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines are deleted only by the line command, which checks the approval first.
    DBGridEh_za_sp->setRowDeletion(DataGrid::RowDeletion::Off);
    DBGridEh_za_sp->setCellPainter([this](int position, int field, CellColours& colours) {
        DBGridEh_za_spDrawColumnCell(position, field, colours);
    });
    // Keys go through linesGridKeyDown, which always returns false, so the grid still acts on
    // Enter and the arrow keys after a pending edit is saved.
    DBGridEh_za_sp->setKeyHook([this](QKeyEvent* event) { return DBGridEh_za_spKeyDown(event->key()); });
}

QWidget* RequestsTab::buildToolbar()
{
    ToolBar1 = new QToolBar;
    ToolBar1->setObjectName(u"ToolBar1"_s);
    ToolBar1->setMovable(false);
    ToolBar1->setFloatable(false);

    cxDBNavigator2 = new RecordNavigator;
    cxDBNavigator2->setObjectName(u"cxDBNavigator2"_s);
    cxDBNavigator2->setDataset(&MemTableEh_za);
    cxDBNavigator2->setVisibleButtons({RecordNavigator::Button::First, RecordNavigator::Button::Prior,
                                       RecordNavigator::Button::Next, RecordNavigator::Button::Last});
    cxDBNavigator2->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    ToolButton1 =
        toolbaricons::button(u"Новая заявка"_s, u"Новая заявка"_s, toolbaricons::newRequest(), 100, 41);
    ToolButton1->setObjectName(u"ToolButton1"_s);
    ToolButton_Red =
        toolbaricons::button(u"Изменить"_s, u"Редактировать заявку"_s, toolbaricons::edit(), 100, 41);
    ToolButton_Red->setObjectName(u"ToolButton_Red"_s);
    ToolButton_del_za =
        toolbaricons::button(u"Удалить"_s, u"Удалить заявку"_s, toolbaricons::remove(), 100, 41);
    ToolButton_del_za->setObjectName(u"ToolButton_del_za"_s);
    ToolButton3 = toolbaricons::button(u"Обновить"_s, u"Обновить"_s, toolbaricons::refresh(), 100, 41);
    ToolButton3->setObjectName(u"ToolButton3"_s);

    BitBtn_utv = new QPushButton(u"Утвердить заявку"_s);
    BitBtn_utv->setObjectName(u"BitBtn_utv"_s);
    BitBtn_utv->setFixedSize(ui::px(216), ui::px(41));
    QPalette black = BitBtn_utv->palette();
    black.setColor(QPalette::ButtonText, Qt::black);
    BitBtn_utv->setPalette(black);

    BitBtn_print_za = new QPushButton;
    BitBtn_print_za->setObjectName(u"BitBtn_print_za"_s);
    BitBtn_print_za->setIcon(toolbaricons::printer());
    BitBtn_print_za->setIconSize(QSize(ui::px(24), ui::px(24)));
    BitBtn_print_za->setFixedSize(ui::px(40), ui::px(41));

    BitBtn_test = new QPushButton;
    BitBtn_test->setObjectName(u"BitBtn_test"_s);
    BitBtn_test->setIcon(toolbaricons::printer());
    BitBtn_test->setIconSize(QSize(ui::px(32), ui::px(32)));
    BitBtn_test->setToolTip(u"Отладка"_s);
    BitBtn_test->setFixedSize(ui::px(40), ui::px(41));

    ToolBar1->addWidget(cxDBNavigator2);
    ToolBar1->addWidget(separator());
    ToolBar1->addWidget(ToolButton1);
    ToolBar1->addWidget(separator());
    ToolBar1->addWidget(ToolButton_Red);
    ToolBar1->addWidget(separator());
    ToolBar1->addWidget(ToolButton_del_za);
    ToolBar1->addWidget(separator());
    ToolBar1->addWidget(ToolButton3);
    ToolBar1->addWidget(separator());
    ToolBar1->addWidget(BitBtn_utv);
    ToolBar1->addWidget(BitBtn_print_za);
    // A widget in a toolbar is shown and hidden through its action.
    m_debugPrintAction = ToolBar1->addWidget(BitBtn_test);
    ToolBar1->addWidget(separator());
    ToolBar1->addWidget(buildExportButton());
    // Framed on all four sides: a toolbar makes the tool buttons it takes flat, so this comes after.
    for (QToolButton* button : {ToolButton1, ToolButton_Red, ToolButton_del_za, ToolButton3, ToolButton_xls})
        button->setAutoRaise(false);
    return ToolBar1;
}

QToolButton* RequestsTab::buildExportButton()
{
    ToolButton_xls =
        toolbaricons::button(u"Excel"_s, excelexport::commandText(), excelexport::icon(), 100, 41);
    ToolButton_xls->setObjectName(u"ToolButton_xls"_s);
    // The tab shows two grids: the menu says which one goes to the file.
    auto* menu = new QMenu(ToolButton_xls);
    menu->setObjectName(u"PopupMenu_xls"_s);
    connect(menu->addAction(u"Список заявок"_s), &QAction::triggered, this, [this] { exportRequestList(); });
    connect(menu->addAction(u"Содержание заявки"_s), &QAction::triggered, this, [this] { exportLines(); });
    ToolButton_xls->setMenu(menu);
    ToolButton_xls->setPopupMode(QToolButton::InstantPopup);
    return ToolButton_xls;
}

void RequestsTab::exportRequestList()
{
    DBGridEh_za->exportToExcel();
}

void RequestsTab::exportLines()
{
    DBGridEh_za_sp->exportToExcel();
}

QWidget* RequestsTab::buildLinesHeader()
{
    Panel2 = new QWidget;
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setFixedHeight(ui::px(28));
    styleHeader(Panel2);
    auto* row = new QHBoxLayout(Panel2);
    row->setContentsMargins(ui::px(4), 0, ui::px(4), 0);
    row->setSpacing(ui::px(6));

    row->addWidget(new QLabel(u"Содержание заявки №"_s));
    DBText_nomer = new DbLabel;
    DBText_nomer->setObjectName(u"DBText_nomer"_s);
    DBText_nomer->bind(&MemTableEh_za, u"НомерЗаявки"_s);
    DBText_nomer->setMinimumWidth(ui::px(50));
    row->addWidget(DBText_nomer);
    row->addWidget(new QLabel(u"Изготовитель:"_s));
    DBText_izg = new DbLabel;
    DBText_izg->setObjectName(u"DBText_izg"_s);
    DBText_izg->bind(&MemTableEh_za, u"Цех_Изг"_s);
    row->addWidget(DBText_izg);
    row->addStretch(1);

    BitBtn1 = new QPushButton;
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn1->setIcon(toolbaricons::refresh());
    BitBtn1->setFixedSize(ui::px(30), ui::px(25));
    row->addWidget(BitBtn1);
    ui::connectGuarded(BitBtn1, [this] { BitBtn1Click(); });

    cxDBNavigator3 = new RecordNavigator;
    cxDBNavigator3->setObjectName(u"cxDBNavigator3"_s);
    cxDBNavigator3->setDataset(&ADODataSet_za_sp);
    cxDBNavigator3->setVisibleButtons({RecordNavigator::Button::First, RecordNavigator::Button::Prior,
                                       RecordNavigator::Button::Next, RecordNavigator::Button::Last});
    row->addWidget(cxDBNavigator3);
    return Panel2;
}

namespace {

// The line columns a planner or administrator may edit in place on a request not yet approved.
const QStringList& editableLineFields()
{
    // These fields are opened only by MemTableEh_zaAfterScroll, for users who see all workshops,
    // and only while the current request is not approved.
    static const QStringList fields = {
        u"Ном_пп"_s,         u"КолЗаказ"_s,      u"Цена"_s,        u"Номер запроса"_s,
        u"Поставщик"_s,      u"Дата запроса"_s,  u"Номер счета"_s, u"Дата счета"_s,
        u"Срок получения"_s, u"ДатаПолучения"_s, u"НомерТребов"_s, u"Зак_ИРК"_s,
    };
    return fields;
}

} // namespace

QString RequestsTab::linesStatement(qint64 requestCode)
{
    // Lines are ordered by Ном_пп. An empty request list gives code 0, and the statement is built
    // with that code.
    return u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки ="_s + QString::number(requestCode) +
           u") ORDER BY Ном_пп"_s;
}

qint64 RequestsTab::currentRequestCode() const
{
    // A closed or empty list has no current row, so 0 is returned instead of reading a value.
    if (!MemTableEh_za.isOpen() || MemTableEh_za.isEmpty())
        return 0;
    return MemTableEh_za.value(u"КодЗаявки"_s).toLongLong();
}

bool RequestsTab::currentRequestApproved() const
{
    if (!MemTableEh_za.isOpen() || MemTableEh_za.isEmpty())
        return false;
    return MemTableEh_za.value(u"ЗаявкаУтвЦехом"_s).toBool();
}

void RequestsTab::MemTableEh_zaAfterScroll()
{
    // Every column is made read-only first. Users who do not see all workshops end with a fully
    // read-only lines grid, and the approval caption stays as it was.
    for (const GridColumn& column : DBGridEh_za_sp->columns())
        DBGridEh_za_sp->setColumnReadOnly(column.field, true);
    if (m_user.seesAllWorkshops()) {
        // On an approved request the lines stay read-only and the button offers to remove the
        // mark. Otherwise the editable fields are opened and the button offers approval.
        if (currentRequestApproved()) {
            BitBtn_utv->setText(u"Снять отметку"_s);
        } else {
            for (const QString& field : editableLineFields())
                DBGridEh_za_sp->setColumnReadOnly(field, false);
            BitBtn_utv->setText(u"Утвердить заявку"_s);
        }
    }
    // The lines' export is named after the request they belong to.
    DBGridEh_za_sp->setExportName(u"Заявка_"_s + addlines::currentText(MemTableEh_za, u"НомерЗаявки"_s));
    // The statement is built while the request list still stands on the row in question, before
    // the lines are closed.
    const QString text = linesStatement(currentRequestCode());
    // Reading the lines anew discards an edit that was not saved.
    if (ADODataSet_za_sp.isEditing())
        ADODataSet_za_sp.cancel();
    // The new command text takes effect only when the dataset is reopened, so the order close,
    // set, open is needed.
    ADODataSet_za_sp.close();
    ADODataSet_za_sp.setCommandText(text);
    ADODataSet_za_sp.open();
}

bool RequestsTab::prov_utv()
{
    return m_approval->prov_utv();
}

void RequestsTab::showRequestTab()
{
    // The tab's parent is the page stack inside a QTabWidget, so the search walks up to the
    // nearest QTabWidget. If none is found, nothing changes.
    for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
        if (auto* tabs = qobject_cast<QTabWidget*>(ancestor)) {
            tabs->setCurrentWidget(this);
            return;
        }
    }
}

void RequestsTab::focusRequestList()
{
    DBGridEh_za->setFocus();
}

void RequestsTab::onRequestScrolled()
{
    // Inside scrolling, an error in the step is stored rather than shown, and only the first one
    // is kept, so one failed change of row is reported once by the outermost caller.
    if (m_operationDepth > 0) {
        try {
            MemTableEh_zaAfterScroll();
        } catch (...) {
            if (!m_deferredError)
                m_deferredError = std::current_exception();
        }
        return;
    }
    // Outside scrolling, for example a click on the navigator or the grid, the error is shown on
    // the spot by ui::guarded.
    ui::guarded([this] { MemTableEh_zaAfterScroll(); });
}

void RequestsTab::scrolling(const std::function<void()>& call)
{
    // The depth counter lets calls nest; only the outermost call deals with a stored error.
    ++m_operationDepth;
    try {
        call();
    } catch (...) {
        // If the call itself throws, the depth is restored and any stored step error is dropped,
        // so the call's own exception is the one that propagates.
        --m_operationDepth;
        m_deferredError = nullptr;
        throw;
    }
    --m_operationDepth;
    // A nested scrolling leaves a stored error for the call around it; only depth 0 rethrows, and
    // it clears the slot first so the next operation starts clean.
    if (m_operationDepth == 0 && m_deferredError) {
        std::exception_ptr error = m_deferredError;
        m_deferredError = nullptr;
        std::rethrow_exception(error);
    }
}

void RequestsTab::reopenRequestList()
{
    scrolling([this] {
        MemTableEh_za.close();
        MemTableEh_za.open();
    });
}

void RequestsTab::locateRequest(qint64 code)
{
    scrolling([this, code] { MemTableEh_za.locate(u"КодЗаявки"_s, code); });
}

void RequestsTab::moveRequestList(const std::function<void()>& move)
{
    scrolling(move);
}

void RequestsTab::ToolButton3Click()
{
    // The code is read before reopening, because reopening moves the list to its first row.
    const qint64 code = currentRequestCode();
    // Reopening and locating are two separate outermost scrolling calls, so an error in the first
    // stops the refresh before the locate.
    reopenRequestList();
    locateRequest(code);
    // The step runs once more because locateRequest runs it only when the row changes. If the
    // current request was the first row, no step would otherwise re-read its lines after the
    // locate.
    MemTableEh_zaAfterScroll();
}

void RequestsTab::reopenLines()
{
    // The command text is kept, so the same request's lines are read again. Editability and the
    // approval caption are not touched.
    ADODataSet_za_sp.close();
    ADODataSet_za_sp.open();
}

void RequestsTab::ToolButton_Ref_spClick()
{
    // A pending edit is saved before reading the lines again; otherwise the reopen would lose it.
    if (ADODataSet_za_sp.state() == Dataset::State::Edit)
        ADODataSet_za_sp.post();
    // When the lines are closed, the ID stays null and no locate follows.
    const QVariant id = ADODataSet_za_sp.isOpen() ? ADODataSet_za_sp.value(u"ID"_s) : QVariant();
    reopenLines();
    // The step reads the lines once more with the current request's statement and resets
    // editability, so the ID is looked up only after it.
    MemTableEh_zaAfterScroll();
    if (!id.isNull())
        ADODataSet_za_sp.locate(u"ID"_s, id);
}

// Unlike ToolButton_Ref_spClick, no current-request step runs here, so editability and the
// approval caption stay as they were.
void RequestsTab::BitBtn1Click()
{
    if (ADODataSet_za_sp.isEditing())
        ADODataSet_za_sp.post();
    const QVariant id = ADODataSet_za_sp.isOpen() ? ADODataSet_za_sp.value(u"ID"_s) : QVariant();
    reopenLines();
    if (!id.isNull())
        ADODataSet_za_sp.locate(u"ID"_s, id);
}

bool RequestsTab::DBGridEh_za_spKeyDown(int key)
{
    return linesGridKeyDown(*this, key);
}

void RequestsTab::DBGridEh_zaDrawColumnCell(int position, int, CellColours& colours) const
{
    // A list without the ЗаявкаУтвЦехом column gives index -1, and the cell keeps its default
    // colours.
    const int approved = MemTableEh_za.fieldIndex(u"ЗаявкаУтвЦехом"_s);
    // The field argument is ignored, so an approved request is green across its whole row.
    if (approved >= 0 && MemTableEh_za.valueAt(position, approved).toBool()) {
        colours.background = ui::colorFromBgr(lightGreen);
        colours.text = Qt::black;
    }
}

void RequestsTab::DBGridEh_za_spDrawColumnCell(int position, int, CellColours& colours) const
{
    const int ordered = ADODataSet_za_sp.fieldIndex(u"Зак_ИРК"_s);
    // A null Зак_ИРК converts to 0, so lines without an order value keep the default colours; any
    // positive value colours the whole row green.
    if (ordered >= 0 && ADODataSet_za_sp.valueAt(position, ordered).toLongLong() > 0) {
        colours.background = ui::colorFromBgr(lightGreen);
        colours.text = Qt::black;
    }
}
