/*
 * Builds and drives the request header editor. The constructor ties ADODataSet_Red_za to
 * Заявки_ИРК keyed by КодЗаявки, makes the reason, note and seven signature lists read-only, and
 * stacks the header panel, a hidden signature panel, the buttons, the lines grid with its toolbar
 * and a creator footer. The caller loads a row with openHeader, which leaves it in edit mode, and
 * each program-requested show runs FormShow to fill the lists. The grid and toolbar work on
 * RequestOperations' line dataset and commands, so line edits never pass through the header
 * dataset.
 */
#include "requests/form_red_za.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/rowsave.h"
#include "reference/datamodule.h"
#include "requests/requestoperations.h"
#include "ui/boundcontrols.h"
#include "ui/datagrid.h"
#include "ui/datefield.h"
#include "ui/entrycheck.h"
#include "ui/fieldrows.h"
#include "ui/guard.h"
#include "ui/lookupbox.h"
#include "ui/suggestionbox.h"
#include "ui/toolbaricons.h"
#include "ui/uihelpers.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 lightYellow = 13172735; // red 255, green 255, blue 200
const QColor maroon(128, 0, 0);

// The signature roles in the order of source_podp_za's role numbers: column, caption.
struct SignatureRole
{
    const char16_t* column;
    const char16_t* caption;
};
// Index n-1 holds role n as sent to signatureStatement and as ADODataSet_podp[n-1]; e.g. role 4 is
// Технолог, list ADODataSet4, box DBComboBox_podp4.
constexpr SignatureRole signatureRoles[7] = {
    {u"Нач_компл", u"Начальник комплекса"}, {u"Зам_нач", u"Зам.нач. по ПП"},
    {u"Нач_ТБ", u"Начальник ТБ"},           {u"Технолог", u"Технолог"},
    {u"Исполнитель", u"Исполнитель"},       {u"Гл_метр", u"Главный метролог"},
    {u"Нач_ОПП", u"Начальник ОПП"},
};

// Returns the control itself so the object name can be set inside the expression that creates and
// assigns it.
template <typename Control> Control* named(Control* control, const QString& name)
{
    control->setObjectName(name);
    return control;
}

} // namespace

TForm_Red_za::TForm_Red_za(TDM& DM, Connection& ADOConnection1, RequestOperations& requests,
                           std::function<void()> openToolingSearch, QWidget* parent)
    : QDialog(parent), m_dm(DM), m_connection(ADOConnection1), m_requests(requests),
      m_openToolingSearch(std::move(openToolingSearch))
{
    setObjectName(u"Form_Red_za"_s);
    setWindowTitle(u"Редактирование заявки"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));
    resize(ui::px(880), ui::px(741));

    ADODataSet_Red_za.setObjectName(u"ADODataSet_Red_za"_s);
    ADODataSet_Red_za.setConnection(&ADOConnection1);
    // Only the header dataset gets an update table; the reason, note and signature lists are
    // read-only and never written.
    ADODataSet_Red_za.setUpdateTable(u"Заявки_ИРК"_s, u"КодЗаявки"_s);
    const auto readOnlyList = [&](Dataset& list, const QString& name, const QString& text) {
        list.setObjectName(name);
        list.setConnection(&ADOConnection1);
        list.setReadOnly(true);
        list.setCommandText(text);
    };
    readOnlyList(ADODataSet_Prich, u"ADODataSet_Prich"_s, reasonsStatement());
    readOnlyList(ADODataSet_Prim_IRK, u"ADODataSet_Prim_IRK"_s, notesStatement());
    // The signature lists get an empty command here; FormShow supplies the text once the request's
    // workshop is known.
    for (int n = 1; n <= 7; ++n)
        readOnlyList(ADODataSet_podp[size_t(n - 1)], u"ADODataSet%1"_s.arg(n), QString());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildHeaderPanel());
    layout->addWidget(buildSignaturePanel());
    layout->addWidget(buildButtonBar());
    auto* heading = new QLabel(u"Оснастка в заявке"_s, this);
    heading->setObjectName(u"Label_osn"_s);
    heading->setFixedHeight(ui::px(20));
    heading->setFont(ui::designFont(u"Tahoma"_s, 15, true));
    QPalette maroonText = heading->palette();
    maroonText.setColor(QPalette::WindowText, maroon);
    heading->setPalette(maroonText);
    heading->setContentsMargins(ui::px(8), 0, 0, 0);
    layout->addWidget(heading);
    // Widgets stack top to bottom in this order; only the lines grid gets stretch factor 1, so it
    // alone grows with the window while the other parts keep fixed heights.
    buildLinesGrid();
    layout->addWidget(DBGridEh_za_sp, 1);
    layout->addWidget(buildLineToolbar());
    layout->addWidget(buildFooter());
}

TForm_Red_za::~TForm_Red_za() = default;

QWidget* TForm_Red_za::buildHeaderPanel()
{
    auto* panel = named(new QWidget(this), u"Panel_zag"_s);
    panel->setFixedHeight(ui::px(200));
    auto* rows = new QVBoxLayout(panel);
    rows->setContentsMargins(ui::px(10), ui::px(8), ui::px(10), ui::px(6));
    rows->setSpacing(ui::px(8));

    DBText_cex = named(new DbLabel(panel), u"DBText_cex"_s);
    // Bound to the main window's request list rather than the header row, so the workshop shown
    // does not follow edits made in this editor.
    DBText_cex->bind(&m_requests.requestList(), u"Цех"_s);
    DBText_cex->setMinimumWidth(ui::px(60));
    DBLookupComboboxEh_Izg = named(new LookupBox(panel), u"DBLookupComboboxEh_Izg"_s);
    // Offers the data module's manufacturers by Код_Цеха_Изг and stores the chosen key in the
    // header's КодИзготовителя.
    DBLookupComboboxEh_Izg->setList(&m_dm.ADODataSet_Izg, u"Код_Цеха_Изг"_s, u"Цех_Изг"_s);
    DBLookupComboboxEh_Izg->bind(&ADODataSet_Red_za, u"КодИзготовителя"_s);
    DBLookupComboboxEh_Izg->setFixedWidth(ui::px(298));
    rows->addLayout(
        ui::fieldRow(panel, {{u"Цех"_s, DBText_cex}, {u"Изготовитель"_s, DBLookupComboboxEh_Izg}}, 30));

    DBEdit_god = named(new DbLineEdit(panel), u"DBEdit_god"_s);
    DBEdit_god->bind(&ADODataSet_Red_za, u"Год"_s);
    DBEdit_god->setFixedWidth(ui::px(67));
    DBEdit_nomer = named(new DbLineEdit(panel), u"DBEdit_nomer"_s);
    DBEdit_nomer->bind(&ADODataSet_Red_za, u"НомерЗаявки"_s);
    // At least as wide as five zeros in the current font, so a larger font cannot clip a
    // five-digit number.
    DBEdit_nomer->setFixedWidth(
        std::max(ui::px(41), DBEdit_nomer->fontMetrics().horizontalAdvance(u"00000"_s)));
    DBDateTimeEditEh_data = named(new DateField(panel), u"DBDateTimeEditEh_data"_s);
    DBDateTimeEditEh_data->bind(&ADODataSet_Red_za, u"ДатаЗаявки"_s);
    DBDateTimeEditEh_data->setFixedWidth(ui::px(112));
    rows->addLayout(ui::fieldRow(panel,
                                 {{u"Год"_s, DBEdit_god},
                                  {u"Номер Заявки"_s, DBEdit_nomer},
                                  {u"Дата Заявки"_s, DBDateTimeEditEh_data}},
                                 30));

    // The reason and the note stretch with the window.
    auto* texts = new QGridLayout;
    texts->setHorizontalSpacing(ui::px(8));
    DBComboBox_prich = named(new SuggestionBox(panel), u"DBComboBox_prich"_s);
    DBComboBox_prich->setList(&ADODataSet_Prich, u"Причина"_s);
    DBComboBox_prich->bind(&ADODataSet_Red_za, u"Причина"_s);
    DBComboBox_prim = named(new SuggestionBox(panel), u"DBComboBox_prim"_s);
    DBComboBox_prim->setList(&ADODataSet_Prim_IRK, u"ПримечаниеИРК"_s);
    DBComboBox_prim->bind(&ADODataSet_Red_za, u"ПримечаниеИРК"_s);
    texts->addWidget(ui::fieldCaption(u"Причина"_s, panel), 0, 0);
    texts->addWidget(DBComboBox_prich, 0, 1);
    texts->addWidget(ui::fieldCaption(u"Примечание ИРК"_s, panel), 1, 0);
    texts->addWidget(DBComboBox_prim, 1, 1);
    texts->setColumnStretch(1, 1);
    rows->addLayout(texts);

    DBCheckBox1 = named(new DbCheckBox(u"Заявка Утверждена Цехом"_s, panel), u"DBCheckBox1"_s);
    DBCheckBox1->bind(&ADODataSet_Red_za, u"ЗаявкаУтвЦехом"_s);
    // Read-only here: the mark changes through the approval command, yet BitBtn1Click still reads
    // it to choose which procedure to run.
    DBCheckBox1->setReadOnly(true);
    DBCheckBox1->setFont(ui::designFont(u"Tahoma"_s, 15, true));
    QPalette red = DBCheckBox1->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    DBCheckBox1->setPalette(red);
    rows->addWidget(DBCheckBox1);
    rows->addStretch(1);
    return panel;
}

QWidget* TForm_Red_za::buildSignaturePanel()
{
    Panel_podp1 = named(new QWidget(this), u"Panel_podp1"_s);
    Panel_podp1->setFixedHeight(ui::px(153));
    auto* grid = new QGridLayout(Panel_podp1);
    grid->setContentsMargins(ui::px(10), ui::px(4), ui::px(10), ui::px(4));
    grid->setHorizontalSpacing(ui::px(8));
    grid->setVerticalSpacing(ui::px(6));
    // Four roles on the left, three on the right.
    for (int n = 1; n <= 7; ++n) {
        const SignatureRole& role = signatureRoles[n - 1];
        const QString column = QString::fromUtf16(role.column);
        // Each box offers names from its role's list and writes the chosen text into the header
        // column of the same name.
        auto* box = named(new SuggestionBox(Panel_podp1), u"DBComboBox_podp%1"_s.arg(n));
        box->setList(&ADODataSet_podp[size_t(n - 1)], column);
        box->bind(&ADODataSet_Red_za, column);
        box->setFixedWidth(ui::px(230));
        // Roles 1–4 go to rows 0–3 in columns 0–1, roles 5–7 to rows 0–2 in columns 2–3; e.g. role
        // 6 gives row 1 and pair 2.
        const int row = n <= 4 ? n - 1 : n - 5;
        const int pair = n <= 4 ? 0 : 2;
        grid->addWidget(ui::fieldCaption(QString::fromUtf16(role.caption), Panel_podp1), row, pair);
        grid->addWidget(box, row, pair + 1, Qt::AlignLeft);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);
    // Starts hidden; BitBtn_razvClick toggles it on and off.
    Panel_podp1->hide();
    return Panel_podp1;
}

QWidget* TForm_Red_za::buildButtonBar()
{
    auto* bar = named(new QWidget(this), u"Panel_buttons"_s);
    bar->setFixedHeight(ui::px(35));
    BitBtn_razv = named(new QPushButton(toolbaricons::edit(), u" подписи"_s, bar), u"BitBtn_razv"_s);
    BitBtn1 =
        named(new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), u"OK"_s, bar), u"BitBtn1"_s);
    BitBtn2 = named(new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), u"Отмена"_s, bar),
                    u"BitBtn2"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ui::px(10), 0, ui::px(10), 0);
    row->addWidget(BitBtn_razv);
    row->addStretch(1);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    connect(BitBtn_razv, &QPushButton::clicked, this, &TForm_Red_za::BitBtn_razvClick);
    // OK is connected through connectGuarded because BitBtn1Click can throw DbError from
    // postTogether; the other two buttons use plain connections.
    ui::connectGuarded(BitBtn1, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_Red_za::BitBtn2Click);
    return bar;
}

void TForm_Red_za::buildLinesGrid()
{
    const QColor yellow = ui::colorFromBgr(lightYellow);
    DBGridEh_za_sp = named(new DataGrid(this), u"DBGridEh_za_sp"_s);
    DBGridEh_za_sp->setDataset(&m_requests.lines());
    // Наим_Обоз and Расх/Ост are computed by the view from the tooling item and its movements: a
    // typed value could not be stored, so they are shown, not edited.
    DBGridEh_za_sp->setColumns({
        {u"ID"_s, {}, 0, 0, false, false},
        {u"КодЗаявки"_s, {}, 0, 0, false, true},
        {u"Код_Оснастки"_s, {}, 0, 0, false, true},
        {u"Код_Изд"_s, {}, 0, 0, false, true},
        {u"Ном_пп"_s, u"№ п/п"_s, 27, 50, true, false, yellow},
        {u"Усл_Обоз"_s, u"Изделие"_s, 68, 0, true, true},
        {u"Наим_Обоз"_s, u"Наименование Обозначение"_s, 403, 0, true, true},
        {u"Расх/Ост"_s, u"Ср.мес.Расх/Остаток"_s, 85, 0, true, true},
        {u"КолЗаказ"_s, {}, 50, 50, true, false, yellow},
        {u"ДСЕ"_s, {}, 100, 0, true, true},
        {u"Поставщик"_s, {}, 100, 0, false, true},
        {u"ОриентСтоим"_s, {}, 50, 100, false, true},
        {u"НомерТребов"_s, {}, 50, 80, false, true},
        {u"Зак_ИРК"_s, {}, 0, 0, false, false},
        {u"ID_Поставщик"_s, {}, 0, 0, false, true},
        {u"КодДСЕ"_s, {}, 0, 0, false, true},
    });
    // The grid is editable, but only Ном_пп and КолЗаказ are highlighted in yellow among the
    // visible columns.
    DBGridEh_za_sp->setReadOnly(false);
    DBGridEh_za_sp->useListSwitches();
    DBGridEh_za_sp->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Lines are deleted only by "Удалить", which checks the approval first.
    DBGridEh_za_sp->setRowDeletion(DataGrid::RowDeletion::Off);
    DBGridEh_za_sp->setKeyHook(
        [this](QKeyEvent* event) { return linesGridKeyDown(m_requests, event->key()); });
}

QToolBar* TForm_Red_za::buildLineToolbar()
{
    ToolBar2 = named(new QToolBar(this), u"ToolBar2"_s);
    ToolBar2->setMovable(false);
    ToolBar2->setFloatable(false);
    ToolBar2->setMinimumHeight(ui::px(45));
    const auto add = [this](const char* name, const QString& caption, const QString& hint, const QIcon& icon,
                            std::function<void()> handler) {
        // Every button has the same 139 by 41 size and runs its handler through connectGuarded, so
        // a DbError from a line command is shown rather than leaving the event handler.
        QToolButton* button = toolbaricons::button(caption, hint, icon, 139, 41);
        button->setObjectName(QString::fromUtf8(name));
        ToolBar2->addWidget(button);
        ui::connectGuarded(button, std::move(handler));
    };
    // The handlers forward to the request tab or the tooling-search callback, so this editor and
    // the main window share one line dataset and one set of line commands.
    add("ToolButton2", u"Добавить оснастку"_s, QString(), toolbaricons::newRequest(),
        [this] { ToolButton2Click(); });
    add("ToolButton5", u"Изменить"_s, u"Редактировать"_s, toolbaricons::edit(),
        [this] { ToolButton5Click(); });
    add("ToolButton_del_sp", u"Удалить"_s, u"Удалить"_s, toolbaricons::remove(),
        [this] { ToolButton_del_spClick(); });
    add("ToolButton_Ref_sp", u"Обновить"_s, u"Обновить"_s, toolbaricons::refresh(),
        [this] { ToolButton_Ref_spClick(); });
    return ToolBar2;
}

QWidget* TForm_Red_za::buildFooter()
{
    auto* footer = named(new QFrame(this), u"Panel_bottom"_s);
    footer->setFrameShape(QFrame::Box);
    footer->setFixedHeight(ui::px(25));
    auto* row = new QHBoxLayout(footer);
    row->setContentsMargins(ui::px(8), 0, ui::px(8), 0);
    row->setSpacing(0);
    auto* creator = named(new DbLabel(footer), u"DBText_create_user"_s);
    creator->bind(&ADODataSet_Red_za, u"Create_user"_s);
    auto* created = named(new DbLabel(footer), u"DBText_create_data"_s);
    created->bind(&ADODataSet_Red_za, u"Create_Data"_s);
    row->addWidget(new QLabel(u"Создал заявку   "_s, footer));
    row->addWidget(creator);
    row->addSpacing(ui::px(40));
    row->addWidget(new QLabel(u"Дата   "_s, footer));
    row->addWidget(created);
    row->addStretch(1);
    return footer;
}

QString TForm_Red_za::headerStatement(qint64 requestCode)
{
    // The code is formatted by QString::number into the text; e.g. 57 gives "... WHERE (КодЗаявки
    // =57)".
    return u"select * FROM  dbo.Заявки_ИРК WHERE (КодЗаявки ="_s + QString::number(requestCode) + u")"_s;
}

QString TForm_Red_za::signatureStatement(int role, const QString& workshopCode)
{
    // workshopCode is inserted as given, without quotes; e.g. role 3 and workshop 12 give "exec
    // source_podp_za 3,12".
    return u"exec source_podp_za "_s + QString::number(role) + u","_s + workshopCode;
}

QString TForm_Red_za::reasonsStatement()
{
    // DISTINCT over every request lists each reason used so far once, in alphabetical order, for
    // the suggestion box.
    return u"SELECT DISTINCT TOP (100) PERCENT Причина\r\nFROM  dbo.Заявки_ИРК\r\nWHERE (Причина IS NOT "
           u"NULL)\r\n"
           "ORDER BY Причина"_s;
}

QString TForm_Red_za::notesStatement()
{
    return u"SELECT DISTINCT TOP (100) PERCENT ПримечаниеИРК\r\nFROM  dbo.Заявки_ИРК\r\n"
           "WHERE (ПримечаниеИРК IS NOT NULL)\r\nORDER BY ПримечаниеИРК"_s;
}

void TForm_Red_za::openHeader(qint64 requestCode)
{
    // Closing first lets the new command text take effect when the dataset opens again.
    ADODataSet_Red_za.close();
    ADODataSet_Red_za.setCommandText(headerStatement(requestCode));
    ADODataSet_Red_za.open();
    // The empty-result check comes before edit(), so a deleted request leaves the dataset open but
    // not editing, and reject then has nothing to cancel.
    if (ADODataSet_Red_za.isEmpty())
        throw DbError(
            u"Заявка (КодЗаявки %1) не найдена: её удалили. Обновите список заявок."_s.arg(requestCode));
    // Edit mode lasts until OK posts or reject cancels; the bound controls write into this row
    // meanwhile.
    ADODataSet_Red_za.edit();
}

void TForm_Red_za::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Spontaneous shows, such as restoring a minimized window, skip FormShow, so the lists are not
    // re-read then and the typed values stay.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TForm_Red_za::FormShow()
{
    m_dm.openManufacturers();
    // The signature names offered are those of the request's workshop, whoever edits it.
    const QString workshop = m_requests.requestList().text(u"Код_Цеха"_s);
    // Role numbers 1 to 7 match signatureRoles, so each list is read for its own role and the
    // request's workshop.
    for (int n = 1; n <= 7; ++n) {
        Dataset& list = ADODataSet_podp[size_t(n - 1)];
        list.close();
        list.setCommandText(signatureStatement(n, workshop));
        list.open();
    }
    // Reopening with the unchanged command re-reads the lists, so reasons and notes saved from
    // other requests since the last showing are offered.
    for (Dataset* list : {&ADODataSet_Prich, &ADODataSet_Prim_IRK}) {
        list->close();
        list->open();
    }
}

void TForm_Red_za::BitBtn1Click()
{
    // The check comes before anything is written; on a failure the editor stays open and the row
    // stays in edit mode.
    const bool entriesFine = ui::checkEntries({
        {DBEdit_god, u"Год"_s},
        {DBEdit_nomer, u"Номер Заявки"_s},
        {DBDateTimeEditEh_data, u"Дата Заявки"_s},
    });
    if (!entriesFine)
        return;
    // The code comes from the main window's current request and is read before the save.
    const QString code = QString::number(m_requests.currentRequestCode());
    // Should posting or the procedure throw, BitBtn1Click leaves here before the refresh and
    // accept, so the editor stays open with what was typed.
    postTogether(ADODataSet_Red_za, m_connection, [&] {
        // The procedure that matches the mark as stored.
        const bool approved = ADODataSet_Red_za.value(u"ЗаявкаУтвЦехом"_s).toBool();
        m_connection.exec((approved ? u"exec add_ЗаписиИРК_изСпец "_s : u"exec del_ЗаписиИРК_изСпец "_s) +
                          code);
    });
    // The header is saved: a failing reload is shown, and the editor closes all the same.
    ui::guarded([this] {
        m_requests.ToolButton3Click();
        m_requests.ToolButton_Ref_spClick();
    });
    accept();
}

void TForm_Red_za::BitBtn2Click()
{
    reject();
}

// Escape and the title-bar close also end in reject, so every way out that does not save discards
// the header row's pending changes.
void TForm_Red_za::reject()
{
    // isEditing is false when openHeader threw before edit(), and the cancel is then skipped.
    if (ADODataSet_Red_za.isEditing())
        ADODataSet_Red_za.cancel();
    QDialog::reject();
}

void TForm_Red_za::BitBtn_razvClick()
{
    Panel_podp1->setVisible(!Panel_podp1->isVisible());
}

void TForm_Red_za::ToolButton2Click()
{
    // An empty callback makes the button do nothing.
    if (m_openToolingSearch)
        m_openToolingSearch();
}

void TForm_Red_za::ToolButton5Click()
{
    m_requests.ToolButton_red_spClick();
}

void TForm_Red_za::ToolButton_del_spClick()
{
    // Deleting goes through the request tab's command on its current line, the one place lines are
    // deleted.
    m_requests.ToolButton_del_spClick();
}

void TForm_Red_za::ToolButton_Ref_spClick()
{
    m_requests.ToolButton_Ref_spClick();
}
