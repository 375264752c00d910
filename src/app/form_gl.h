#pragma once

#include "session/unit1.h"

#include <QMainWindow>

class Connection;
class QAction;
class QMenu;
class QTabWidget;
class RequestsTab;
class ShortageTab;
class TDM;
class TForm_Izg;
class TForm_za_sp_R;

// The main window: it assembles the request tab and the shortage tab, the reference menu, and sets
// both tabs up for the signed-in user. The tabs wire their own commands.
class TForm_GL : public QMainWindow
{
    Q_OBJECT
public:
    // The window is created on an open main connection (ADOConnection1) for the signed-in user and
    // runs FormCreate, which reads the request list: a DbError there ends start-up.
    TForm_GL(Connection& ADOConnection1, const TTek_polz& user, QWidget* parent = nullptr);
    ~TForm_GL() override;

    // The data module is created right after the main window; the windows that need it come later.
    void setDataModule(TDM& DM);
    // The line editor comes last; the request tab's line commands use it.
    void setLineEditor(TForm_za_sp_R& Form_za_sp_R);

    Connection& ADOConnection1() { return m_connection; }
    RequestsTab* TabSheet_za() const { return m_requests; }
    ShortageTab* TabSheet_Def() const { return m_shortage; }
    // The manufacturer window, created on its first use and kept for the rest of the run.
    TForm_Izg& Form_Izg();

    // Handlers.
    void FormCreate();
    void FormShow();
    void PageControl1Change(int index);
    void N_IzgClick();
    void N_PeriodClick();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    void buildTabKeys();

    Connection& m_connection;
    TTek_polz m_user;
    TDM* m_dm = nullptr;
    TForm_Izg* m_formIzg = nullptr;
    QTabWidget* PageControl1;
    RequestsTab* m_requests;
    ShortageTab* m_shortage;
    QMenu* Menu_Spr;
    QAction* N_Izg;
    QAction* N_Period;
    QAction* N_Izdelie;
};
