/*
 * Edits one line of a request in Заявки_ИРК_специф. openLine loads the ДСЕ choices for the line's
 * tooling item, then the line row itself, and puts the row in edit mode. The purchasing panel
 * (supplier, cost, enquiry, invoice, dates, requirement number) is shown only to users who see all
 * workshops, and FormShow locks fields by the user's flags at each showing. OK checks every typed
 * number and date, then saves the row and runs xp_sort_nn with the typed number through
 * postTogether, and refreshes the main window's lines. Cancel and closing discard the edit.
 */
#include "requests/form_za_sp_r.h"

#include "db/connection.h"
#include "db/dberror.h"
#include "db/rowsave.h"
#include "reference/datamodule.h"
#include "requests/requestoperations.h"
#include "ui/boundcontrols.h"
#include "ui/datefield.h"
#include "ui/entrycheck.h"
#include "ui/fieldrows.h"
#include "ui/guard.h"
#include "ui/lookupbox.h"
#include "ui/uihelpers.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

// Design sizes before ui::px scaling; hiding the purchasing panel takes its height off the window,
// e.g. 611 − 337 = 274.
constexpr int clientWidth = 575;
constexpr int clientHeight = 611;
constexpr int purchasingHeight = 337;
constexpr int buttonsHeight = 41;
const QColor maroon(128, 0, 0);
const QColor green(0, 128, 0);

// A width of zero or less leaves the edit free to size itself; every call in this file passes a
// positive width.
DbLineEdit* lineEdit(const char* name, Dataset& row, const QString& field, int width, QWidget* parent)
{
    auto* edit = new DbLineEdit(parent);
    edit->setObjectName(QString::fromUtf8(name));
    edit->bind(&row, field);
    if (width > 0)
        edit->setFixedWidth(ui::px(width));
    return edit;
}

DateField* dateField(const char* name, Dataset& row, const QString& field, QWidget* parent)
{
    auto* date = new DateField(parent);
    date->setObjectName(QString::fromUtf8(name));
    date->bind(&row, field);
    date->setFixedWidth(ui::px(130));
    return date;
}

} // namespace

TForm_za_sp_R::TForm_za_sp_R(const TTek_polz& user, TDM& DM, Connection& ADOConnection1,
                             RequestOperations& requests, QWidget* parent)
    : QDialog(parent), m_user(user), m_dm(DM), m_connection(ADOConnection1), m_requests(requests)
{
    setObjectName(u"Form_za_sp_R"_s);
    setWindowTitle(u"Редактирование позиции Заявки"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));

    ADODataSet_det_i.setObjectName(u"ADODataSet_det_i"_s);
    ADODataSet_det_i.setConnection(&ADOConnection1);
    ADODataSet_det_i.setReadOnly(true);
    ADODataSet_za_sp_R.setObjectName(u"ADODataSet_za_sp_R"_s);
    ADODataSet_za_sp_R.setConnection(&ADOConnection1);
    // Only the line dataset is writable, through Заявки_ИРК_специф keyed by ID; the ДСЕ list is
    // read-only.
    ADODataSet_za_sp_R.setUpdateTable(u"Заявки_ИРК_специф"_s, u"ID"_s);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the main panel stretches; the purchasing panel and the button bar have fixed heights.
    layout->addWidget(buildMainPanel(requests), 1);
    layout->addWidget(buildPurchasingPanel());
    layout->addWidget(buildButtons());
    // FormCreate runs last because it shows or hides Panel_R_za_sp, which must already be built.
    FormCreate();
}

TForm_za_sp_R::~TForm_za_sp_R() = default;

QWidget* TForm_za_sp_R::buildMainPanel(RequestOperations& requests)
{
    Panel_main = new QWidget(this);
    Panel_main->setObjectName(u"Panel_main"_s);
    auto* column = new QVBoxLayout(Panel_main);
    column->setContentsMargins(0, 0, 0, ui::px(4));
    column->setSpacing(ui::px(6));

    // The white band: which tooling item the line orders, as the main window's current line says.
    auto* band = new QWidget(Panel_main);
    band->setObjectName(u"Panel_osn"_s);
    band->setFixedHeight(ui::px(48));
    band->setAutoFillBackground(true);
    QPalette white = band->palette();
    white.setColor(QPalette::Window, Qt::white);
    band->setPalette(white);
    auto* bandRow = new QHBoxLayout(band);
    bandRow->setContentsMargins(ui::px(10), 0, ui::px(10), 0);
    bandRow->setSpacing(ui::px(12));
    auto* tooling = new QLabel(u"Оснастка"_s, band);
    tooling->setObjectName(u"Label_osn"_s);
    tooling->setFont(ui::designFont(u"Arial"_s, 16, true));
    QPalette greenText = tooling->palette();
    greenText.setColor(QPalette::WindowText, green);
    tooling->setPalette(greenText);
    DBText_osn = new DbLabel(band);
    DBText_osn->setObjectName(u"DBText_osn"_s);
    // Bound to the main window's line dataset, so the band shows the line current there, not a
    // field of this editor's row.
    DBText_osn->bind(&requests.lines(), u"Наим_Обоз"_s);
    DBText_osn->setWordWrap(true);
    bandRow->addWidget(tooling);
    bandRow->addWidget(DBText_osn, 1);
    column->addWidget(band);

    auto* grid = new QGridLayout;
    grid->setContentsMargins(ui::px(10), 0, ui::px(10), 0);
    grid->setHorizontalSpacing(ui::px(8));
    grid->setVerticalSpacing(ui::px(6));
    DBEdit_nn = lineEdit("DBEdit_nn", ADODataSet_za_sp_R, u"Ном_пп"_s, 56, Panel_main);
    DBEdit_kol = lineEdit("DBEdit_kol", ADODataSet_za_sp_R, u"КолЗаказ"_s, 49, Panel_main);
    auto* numbers = new QHBoxLayout;
    numbers->setSpacing(ui::px(8));
    numbers->addWidget(DBEdit_nn);
    numbers->addSpacing(ui::px(30));
    numbers->addWidget(ui::fieldCaption(u"Заказываемое\nКоличество"_s, Panel_main));
    numbers->addWidget(DBEdit_kol);
    numbers->addStretch(1);
    grid->addWidget(ui::fieldCaption(u"№ п/п"_s, Panel_main), 0, 0);
    grid->addLayout(numbers, 0, 1);

    DBText_izd = new DbLabel(Panel_main);
    DBText_izd->setObjectName(u"DBText_izd"_s);
    // Bound to the ДСЕ list rather than the line, so it shows the Изделие of whichever ДСЕ row is
    // current there.
    DBText_izd->bind(&ADODataSet_det_i, u"Изделие"_s);
    DBText_izd->setFont(ui::designFont(u"Tahoma"_s, 15, true));
    QPalette maroonText = DBText_izd->palette();
    maroonText.setColor(QPalette::WindowText, maroon);
    DBText_izd->setPalette(maroonText);
    grid->addWidget(ui::fieldCaption(u"Изделие"_s, Panel_main), 1, 0);
    grid->addWidget(DBText_izd, 1, 1);

    DBLookupComboboxEh_DSE = new LookupBox(Panel_main);
    DBLookupComboboxEh_DSE->setObjectName(u"DBLookupComboboxEh_DSE"_s);
    // Offers ДСЕ from ADODataSet_det_i by ID_DSE, with their product and priority, and stores the
    // chosen key in the line's КодДСЕ.
    DBLookupComboboxEh_DSE->setList(&ADODataSet_det_i, u"ID_DSE"_s, u"ДСЕ"_s,
                                    {{u"ДСЕ"_s, 150}, {u"Изделие"_s, 70}, {u"Приоритетное"_s, 40}});
    DBLookupComboboxEh_DSE->bind(&ADODataSet_za_sp_R, u"КодДСЕ"_s);
    DBLookupComboboxEh_DSE->setFixedWidth(ui::px(481));
    // The handler runs guarded, so a failure while copying Код_Изд is shown instead of escaping
    // the signal.
    connect(DBLookupComboboxEh_DSE, &LookupBox::keyValueChanged, this,
            [this] { ui::guarded([this] { DBLookupComboboxEh_DSEKeyValueChanged(); }); });
    grid->addWidget(ui::fieldCaption(u"ДСЕ"_s, Panel_main), 2, 0);
    grid->addWidget(DBLookupComboboxEh_DSE, 2, 1, Qt::AlignLeft);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    column->addStretch(1);
    return Panel_main;
}

QWidget* TForm_za_sp_R::buildPurchasingPanel()
{
    Panel_R_za_sp = new QWidget(this);
    Panel_R_za_sp->setObjectName(u"Panel_R_za_sp"_s);
    Panel_R_za_sp->setFixedHeight(ui::px(purchasingHeight));
    auto* column = new QVBoxLayout(Panel_R_za_sp);
    column->setContentsMargins(ui::px(10), ui::px(4), ui::px(10), ui::px(4));
    column->setSpacing(ui::px(6));

    DBLookupComboboxEh_Postav = new LookupBox(Panel_R_za_sp);
    DBLookupComboboxEh_Postav->setObjectName(u"DBLookupComboboxEh_Postav"_s);
    DBLookupComboboxEh_Postav->setList(&m_dm.ADODataSet_Postav, u"КодПост"_s, u"Кратко"_s,
                                       {{u"Кратко"_s, 120}, {u"Название"_s, 300}});
    DBLookupComboboxEh_Postav->bind(&ADODataSet_za_sp_R, u"ID_Поставщик"_s);
    DBLookupComboboxEh_Postav->setFixedWidth(ui::px(441));
    DBEdit_stoim = lineEdit("DBEdit_stoim", ADODataSet_za_sp_R, u"ОриентСтоим"_s, 90, Panel_R_za_sp);
    column->addLayout(ui::fieldRow(Panel_R_za_sp, {{u"Поставщик"_s, DBLookupComboboxEh_Postav}}));
    column->addLayout(ui::fieldRow(Panel_R_za_sp, {{u"Ориентировочная стоимость"_s, DBEdit_stoim}}));

    // The enquiry and the invoice: a number and a date each.
    GroupBox_zapros = new QGroupBox(u"Запрос"_s, Panel_R_za_sp);
    GroupBox_zapros->setObjectName(u"GroupBox_zapros"_s);
    DBEdit_nom_zapr =
        lineEdit("DBEdit_nom_zapr", ADODataSet_za_sp_R, u"Номер запроса"_s, 120, GroupBox_zapros);
    DBDateTimeEditEh_zapr =
        dateField("DBDateTimeEditEh_zapr", ADODataSet_za_sp_R, u"Дата запроса"_s, GroupBox_zapros);
    GroupBox_zapros->setLayout(ui::fieldRow(GroupBox_zapros, {{u"Номер запроса"_s, DBEdit_nom_zapr},
                                                              {u"Дата запроса"_s, DBDateTimeEditEh_zapr}}));
    column->addWidget(GroupBox_zapros);

    GroupBox_schet = new QGroupBox(u"Счет"_s, Panel_R_za_sp);
    GroupBox_schet->setObjectName(u"GroupBox_schet"_s);
    DBEdit_nom_schet =
        lineEdit("DBEdit_nom_schet", ADODataSet_za_sp_R, u"Номер счета"_s, 120, GroupBox_schet);
    DBDateTimeEditEh_schet =
        dateField("DBDateTimeEditEh_schet", ADODataSet_za_sp_R, u"Дата счета"_s, GroupBox_schet);
    GroupBox_schet->setLayout(ui::fieldRow(
        GroupBox_schet, {{u"Номер счета"_s, DBEdit_nom_schet}, {u"Дата счета"_s, DBDateTimeEditEh_schet}}));
    column->addWidget(GroupBox_schet);

    DBDateTimeEditEh_srok =
        dateField("DBDateTimeEditEh_srok", ADODataSet_za_sp_R, u"Срок получения"_s, Panel_R_za_sp);
    DBDateTimeEditEh_poluch =
        dateField("DBDateTimeEditEh_poluch", ADODataSet_za_sp_R, u"ДатаПолучения"_s, Panel_R_za_sp);
    column->addLayout(ui::fieldRow(Panel_R_za_sp, {{u"Срок получения"_s, DBDateTimeEditEh_srok},
                                                   {u"Дата получения"_s, DBDateTimeEditEh_poluch}}));

    DBEdit_treb = lineEdit("DBEdit_treb", ADODataSet_za_sp_R, u"НомерТребов"_s, 120, Panel_R_za_sp);
    column->addLayout(ui::fieldRow(Panel_R_za_sp, {{u"Номер требования"_s, DBEdit_treb}}));
    column->addStretch(1);
    return Panel_R_za_sp;
}

QWidget* TForm_za_sp_R::buildButtons()
{
    auto* bar = new QWidget(this);
    bar->setObjectName(u"Panel_buttons"_s);
    bar->setFixedHeight(ui::px(buttonsHeight));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), u"OK"_s, bar);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), u"Отмена"_s, bar);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(ui::px(10), 0, ui::px(10), 0);
    row->addStretch(1);
    row->addWidget(BitBtn1);
    row->addWidget(BitBtn2);
    ui::connectGuarded(BitBtn1, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_za_sp_R::BitBtn2Click);
    return bar;
}

QString TForm_za_sp_R::dseStatement(qint64 toolingCode)
{
    // No blank before ORDER: SQL Server reads the number and the keyword apart.
    return u"SELECT DISTINCT ID_DSE, ДСЕ, Изделие, Приоритетное, Код_Изд, Код_Оснастки FROM  "
           u"dbo.View_ДСЕ_Изд "
           "WHERE Код_Оснастки = "_s +
           QString::number(toolingCode) + u"ORDER BY Приоритетное desc, ДСЕ"_s;
}

QString TForm_za_sp_R::lineStatement(qint64 id)
{
    return u"select * FROM  dbo.Заявки_ИРК_специф WHERE ID ="_s + QString::number(id);
}

QString TForm_za_sp_R::sortStatement(qint64 requestCode, qint64 id, const QString& number)
{
    return u"exec xp_sort_nn "_s + QString::number(requestCode) + u","_s + QString::number(id) + u","_s +
           number;
}

void TForm_za_sp_R::FormCreate()
{
    // Decided once at construction; when the panel is hidden the window height drops by
    // purchasingHeight.
    const bool purchasing = m_user.seesAllWorkshops();
    Panel_R_za_sp->setVisible(purchasing);
    const int height = purchasing ? clientHeight : clientHeight - purchasingHeight;
    resize(ui::px(clientWidth), ui::px(height));
}

void TForm_za_sp_R::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TForm_za_sp_R::FormShow()
{
    // The suppliers are re-read at each program-requested showing, so the supplier lookup offers
    // current names.
    m_dm.reopenSuppliers();
    const bool purchasing = m_user.seesAllWorkshops();
    // Cost and supplier are writable only for users who see all workshops; number, quantity and
    // ДСЕ are locked for users with Призн_ОПП.
    DBEdit_stoim->setReadOnly(!purchasing);
    DBLookupComboboxEh_Postav->setReadOnly(!purchasing);
    DBEdit_nn->setReadOnly(m_user.Призн_ОПП);
    DBEdit_kol->setReadOnly(m_user.Призн_ОПП);
    DBLookupComboboxEh_DSE->setReadOnly(m_user.Призн_ОПП);
}

void TForm_za_sp_R::openLine(qint64 id, qint64 toolingCode)
{
    // The ДСЕ list is opened before the line so that the locate below has rows to search.
    ADODataSet_det_i.close();
    ADODataSet_det_i.setCommandText(dseStatement(toolingCode));
    ADODataSet_det_i.open();

    ADODataSet_za_sp_R.close();
    ADODataSet_za_sp_R.setCommandText(lineStatement(id));
    ADODataSet_za_sp_R.open();
    // A deleted line throws before edit(), leaving the row open but not editing, so reject then
    // has nothing to cancel.
    if (ADODataSet_za_sp_R.isEmpty())
        throw DbError(u"Позиция заявки (ID %1) не найдена: её удалили. Обновите список позиций."_s.arg(id));
    ADODataSet_za_sp_R.edit();
    // The "Изделие" text follows the ДСЕ list's current row: put it on the line's own ДСЕ.
    const QVariant dse = ADODataSet_za_sp_R.value(u"КодДСЕ"_s);
    // A null КодДСЕ skips the locate, and the list stays on whatever row opening left current.
    if (!dse.isNull())
        ADODataSet_det_i.locate(u"ID_DSE"_s, dse);
}

void TForm_za_sp_R::DBLookupComboboxEh_DSEKeyValueChanged()
{
    // Copies Код_Изд from the ДСЕ list's current row into the line so the product follows the ДСЕ;
    // the isEditing check skips this when no row is being edited, e.g. after openLine threw.
    if (ADODataSet_za_sp_R.isEditing())
        ADODataSet_za_sp_R.setValue(u"Код_Изд"_s, ADODataSet_det_i.value(u"Код_Изд"_s));
}

void TForm_za_sp_R::BitBtn1Click()
{
    // The number goes into the renumbering call as typed, so it must be a number before anything is
    // written; every other field likewise must hold what its box shows.
    const bool entriesFine = ui::checkEntries({
        {DBEdit_nn, u"№ п/п"_s, true},
        {DBEdit_kol, u"Заказываемое Количество"_s},
        {DBEdit_stoim, u"Ориентировочная стоимость"_s},
        {DBDateTimeEditEh_zapr, u"Дата запроса"_s},
        {DBDateTimeEditEh_schet, u"Дата счета"_s},
        {DBDateTimeEditEh_srok, u"Срок получения"_s},
        {DBDateTimeEditEh_poluch, u"Дата получения"_s},
    });
    if (!entriesFine)
        return;
    // saveLine throws on failure, which skips the refresh and accept, so the editor stays open
    // with what was typed.
    saveLine();
    // The line is saved: a failing reload is shown, and the editor closes all the same.
    ui::guarded([this] { m_requests.ToolButton_Ref_spClick(); });
    accept();
}

void TForm_za_sp_R::saveLine()
{
    // КодЗаявки and ID are read from the row before saving, while the number is taken from the
    // edit box as typed.
    const qint64 request = ADODataSet_za_sp_R.value(u"КодЗаявки"_s).toLongLong();
    const qint64 id = ADODataSet_za_sp_R.value(u"ID"_s).toLongLong();
    const QString number = DBEdit_nn->text();
    postTogether(ADODataSet_za_sp_R, m_connection,
                 [&] { m_connection.exec(sortStatement(request, id, number)); });
}

void TForm_za_sp_R::BitBtn2Click()
{
    reject();
}

void TForm_za_sp_R::reject()
{
    // Escape and the title-bar close also end here, so every way out that does not save discards
    // the line's pending changes.
    if (ADODataSet_za_sp_R.isEditing())
        ADODataSet_za_sp_R.cancel();
    QDialog::reject();
}
