/*
 * Assembles the main window: a document-mode tab widget with the request tab first and the
 * shortage tab second, a reference menu, and shortcuts for the menu and for switching tabs.
 * Construction ends with FormCreate, which sets both tabs up for the user. The data module and the
 * line editor are handed over afterwards through their setters, and Form_Izg dereferences the data
 * module, so the manufacturer item works only after setDataModule. Signal handlers run inside
 * ui::guarded, and a show that comes from show() selects the request tab and requeries the
 * shortage list.
 */
#include "app/form_gl.h"

#include "reference/datamodule.h"
#include "reference/form_izg.h"
#include "reference/form_period.h"
#include "requests/requeststab.h"
#include "shortage/shortagetab.h"
#include "ui/guard.h"
#include "ui/modalrunner.h"
#include "ui/services.h"
#include "ui/uihelpers.h"

#include <QMenuBar>
#include <QShortcut>
#include <QShowEvent>
#include <QTabWidget>

using namespace Qt::StringLiterals;

TForm_GL::TForm_GL(Connection& ADOConnection1, const TTek_polz& user, QWidget* parent)
    : QMainWindow(parent), m_connection(ADOConnection1), m_user(user)
{
    setObjectName(u"Form_GL"_s);
    setWindowTitle(u"Дефицит"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));
    resize(ui::px(1202), ui::px(663));

    PageControl1 = new QTabWidget;
    PageControl1->setObjectName(u"PageControl1"_s);
    PageControl1->setDocumentMode(true);
    m_requests = new RequestsTab(ADOConnection1);
    // The shortage tab is given the request tab as its request operations, so the request tab must
    // be created first.
    m_shortage = new ShortageTab(ADOConnection1, *m_requests);
    PageControl1->addTab(m_requests, u"  Заявки  "_s);
    PageControl1->addTab(m_shortage, u"Дефицит"_s);
    setCentralWidget(PageControl1);
    connect(PageControl1, &QTabWidget::currentChanged, this,
            [this](int index) { ui::guarded([this, index] { PageControl1Change(index); }); });

    buildMenu();
    buildTabKeys();
    // FormCreate comes last because it uses both tabs and the menu actions built above.
    FormCreate();
}

TForm_GL::~TForm_GL() = default;

void TForm_GL::buildMenu()
{
    // One underlined letter each, for Alt+letter; the texts read as laid out.
    Menu_Spr = menuBar()->addMenu(u"&Справочники"_s);
    Menu_Spr->setObjectName(u"Menu_Spr"_s);
    N_Izg = Menu_Spr->addAction(u"&Изготовитель"_s);
    N_Izg->setObjectName(u"N_Izg"_s);
    N_Period = Menu_Spr->addAction(u"&Период"_s);
    N_Period->setObjectName(u"N_Period"_s);
    N_Izdelie = Menu_Spr->addAction(u"И&зделие"_s);
    N_Izdelie->setObjectName(u"N_Izdelie"_s);
    connect(N_Izg, &QAction::triggered, this, [this] { ui::guarded([this] { N_IzgClick(); }); });
    connect(N_Period, &QAction::triggered, this, [this] { ui::guarded([this] { N_PeriodClick(); }); });
    // "Изделие" has no action.
    // F10 opens the menu, as in every desktop program.
    auto* menuKey = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(menuKey, &QShortcut::activated, this, [this] {
        menuBar()->setFocus(Qt::ShortcutFocusReason);
        menuBar()->setActiveAction(Menu_Spr->menuAction());
    });
}

void TForm_GL::buildTabKeys()
{
    // The tabs switch wherever the focus is, also from inside a grid.
    const std::pair<QKeySequence, int> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), 1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageDown), 1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), -1},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), -1},
        {QKeySequence(Qt::CTRL | Qt::Key_PageUp), -1},
    };
    for (const auto& [sequence, step] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        connect(shortcut, &QShortcut::activated, this, [this, step] {
            const int count = PageControl1->count();
            // Adding count keeps the left side non-negative: with two tabs, index 0 and step -1
            // give (0 - 1 + 2) % 2 = 1, where -1 % 2 alone would give -1.
            PageControl1->setCurrentIndex((PageControl1->currentIndex() + step + count) % count);
        });
    }
}

void TForm_GL::setDataModule(TDM& DM)
{
    m_dm = &DM;
    // The request tab receives a callback rather than the window itself, so the manufacturer
    // window is built only when that tab first asks for it.
    m_requests->setDataModule(DM, [this]() -> TForm_Izg& { return Form_Izg(); });
}

void TForm_GL::setLineEditor(TForm_za_sp_R& Form_za_sp_R)
{
    m_requests->setLineEditor(Form_za_sp_R);
}

void TForm_GL::FormCreate()
{
    m_requests->setUpForUser(m_user);
    m_shortage->setUpForUser(m_user);
    N_Period->setVisible(m_user.seesAllWorkshops());
    N_Izdelie->setVisible(m_user.seesAllWorkshops());
}

void TForm_GL::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, for example on restoring a minimised
    // window; only shows caused by show() requery the list.
    if (!event->spontaneous())
        ui::guarded([this] { FormShow(); });
}

void TForm_GL::FormShow()
{
    PageControl1->setCurrentIndex(0);
    m_shortage->Requery_Def();
}

void TForm_GL::PageControl1Change(int index)
{
    // Index 1 is the shortage tab, added second in the constructor.
    if (index == 1)
        m_requests->MemTableEh_zaAfterScroll();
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
