#include "form_gl.h"

#include "app/unit1.h"
#include "db/connection.h"
#include "reference/datamodule.h"
#include "reference/form_izg.h"
#include "reference/form_period.h"
#include "requests/approval.h"
#include "requests/requestcommands.h"
#include "requests/requestprinter.h"
#include "requests/requeststab.h"
#include "shortage/shortagetab.h"
#include "ui/datagrid.h"
#include "ui/guard.h"
#include "ui/modalrunner.h"
#include "ui/services.h"
#include "ui/uihelpers.h"

#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QShowEvent>
#include <QTabWidget>
#include <QToolButton>

TForm_GL::TForm_GL(Connection& ADOConnection1, QWidget* parent)
    : QMainWindow(parent), m_connection(ADOConnection1)
{
    setObjectName(QStringLiteral("Form_GL"));
    setWindowTitle(QStringLiteral("Дефицит"));
    setFont(ui::designFont(QStringLiteral("Tahoma"), 15));
    resize(ui::px(1202), ui::px(663));

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    PageControl1->setDocumentMode(true);
    TabSheet_za = new RequestsTab(ADOConnection1);
    TabSheet_Def = new ShortageTab(ADOConnection1, *this);
    TabSheet_Def->setObjectName(QStringLiteral("TabSheet_Def"));
    PageControl1->addTab(TabSheet_za, QStringLiteral("  Заявки  "));
    PageControl1->addTab(TabSheet_Def, QStringLiteral("Дефицит"));
    setCentralWidget(PageControl1);
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { ui::guarded([this, index] { PageControl1Change(index); }); });

    buildMenu();
    m_approval = std::make_unique<ApprovalCommand>(*TabSheet_za, ADOConnection1);
    FormCreate();
}

TForm_GL::~TForm_GL() = default;

void TForm_GL::buildMenu()
{
    Menu_Spr = menuBar()->addMenu(QStringLiteral("Справочники"));
    Menu_Spr->setObjectName(QStringLiteral("Menu_Spr"));
    N_Izg = Menu_Spr->addAction(QStringLiteral("Изготовитель"));
    N_Izg->setObjectName(QStringLiteral("N_Izg"));
    N_Period = Menu_Spr->addAction(QStringLiteral("Период"));
    N_Period->setObjectName(QStringLiteral("N_Period"));
    N_Izdelie = Menu_Spr->addAction(QStringLiteral("Изделие"));
    N_Izdelie->setObjectName(QStringLiteral("N_Izdelie"));
    connect(N_Izg, &QAction::triggered, this, [this] { ui::guarded([this] { N_IzgClick(); }); });
    connect(N_Period, &QAction::triggered, this, [this] { ui::guarded([this] { N_PeriodClick(); }); });
    // "Изделие" has no action.
}

void TForm_GL::setDataModule(TDM& DM)
{
    m_dm = &DM;
    m_commands = std::make_unique<RequestCommands>(*TabSheet_za, *m_approval, m_connection, DM,
                                                   [this]() -> TForm_Izg& { return Form_Izg(); });
    connectRequestToolbar();
}

void TForm_GL::connectRequestToolbar()
{
    RequestsTab& tab = *TabSheet_za;
    ui::connectGuarded(tab.ToolButton1, [this] { m_commands->ToolButton1Click(); });
    ui::connectGuarded(tab.ToolButton_del_za, [this] { m_commands->ToolButton_del_zaClick(); });
    ui::connectGuarded(tab.ToolButton3, [this] { TabSheet_za->ToolButton3Click(); });
    ui::connectGuarded(tab.BitBtn_utv, [this] { m_approval->BitBtn_utvClick(); });
    ui::connectGuarded(tab.BitBtn_print_za, [this] { RequestPrinter(*TabSheet_za).BitBtn_print_zaClick(); });
    ui::connectGuarded(tab.BitBtn_test, [this] { RequestPrinter(*TabSheet_za).BitBtn_testClick(); });
}

QString TForm_GL::requestStatement()
{
    if (Tek_polz().seesAllWorkshops())
        return QStringLiteral("select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC");
    return QStringLiteral("select * FROM  dbo.View_Заявки WHERE (Код_Цеха =") +
           QString::number(Tek_polz().КодЦеха) + QStringLiteral(") ORDER BY Год DESC, НомерЗаявки DESC");
}

QString TForm_GL::requestCaption()
{
    QString caption = QStringLiteral("Заявки ");
    if (Tek_polz().Призн_ИРК && !Tek_polz().seesAllWorkshops())
        caption += QStringLiteral(" цеха  ") + Tek_polz().Цех;
    return caption;
}

void TForm_GL::FormCreate()
{
    const TTek_polz& user = Tek_polz();
    TabSheet_za->MemTableEh_za.close();
    TabSheet_za->setRequestStatement(requestStatement());
    TabSheet_za->openRequestList();

    TabSheet_Def->resetForStart();
    TabSheet_za->setDebugPrintVisible(user.test);
    N_Period->setVisible(user.seesAllWorkshops());
    N_Izdelie->setVisible(user.seesAllWorkshops());
    const bool workshopCrib = user.Призн_ИРК && !user.seesAllWorkshops();
    TabSheet_za->DBGridEh_za->setColumnVisible(QStringLiteral("Цех"), !workshopCrib);
    TabSheet_za->Panel_zag_za->setText(requestCaption());
}

void TForm_GL::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TForm_GL::FormShow()
{
    PageControl1->setCurrentIndex(0);
    TabSheet_Def->Requery_Def();
}

void TForm_GL::PageControl1Change(int index)
{
    if (index == 1)
        TabSheet_za->MemTableEh_zaAfterScroll();
}

TForm_Izg& TForm_GL::Form_Izg()
{
    if (!m_formIzg)
        m_formIzg = new TForm_Izg(*m_dm, this);
    return *m_formIzg;
}

void TForm_GL::N_IzgClick()
{
    TForm_Izg& form = Form_Izg();
    form.setUpAsDirectory();
    modalRunner().run(form);
}

void TForm_GL::N_PeriodClick()
{
    // A new window at every choice; nothing of it is needed once it is closed.
    TForm_Period form(m_connection, this);
    modalRunner().run(form);
}

Dataset& TForm_GL::requestList()
{
    return TabSheet_za->MemTableEh_za;
}

Dataset& TForm_GL::lines()
{
    return TabSheet_za->ADODataSet_za_sp;
}

bool TForm_GL::prov_utv()
{
    return m_approval->prov_utv();
}

void TForm_GL::ToolButton3Click()
{
    TabSheet_za->ToolButton3Click();
}

void TForm_GL::MemTableEh_zaAfterScroll()
{
    TabSheet_za->MemTableEh_zaAfterScroll();
}

void TForm_GL::reopenLines()
{
    TabSheet_za->reopenLines();
}

void TForm_GL::locateRequest(qint64 code)
{
    TabSheet_za->locateRequest(code);
}

void TForm_GL::showRequestTab()
{
    PageControl1->setCurrentIndex(0);
}
