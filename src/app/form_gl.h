#pragma once

#include "requests/requestoperations.h"

#include <QMainWindow>
#include <memory>

class ApprovalCommand;
class Connection;
class QAction;
class QMenu;
class QTabWidget;
class RequestCommands;
class RequestsTab;
class ShortageTab;
class TDM;
class TForm_Izg;

// The main window: the request tab and the shortage tab, the reference menu, and the set-up for the
// signed-in user's role. It owns the main connection's users (the tabs' datasets) and hands out the
// named operations of the request tab to the other windows.
class TForm_GL : public QMainWindow, public RequestOperations
{
    Q_OBJECT
public:
    // The window is created on an open main connection (ADOConnection1) and runs FormCreate, which
    // reads the request list: a DbError there ends start-up.
    explicit TForm_GL(Connection& ADOConnection1, QWidget* parent = nullptr);
    ~TForm_GL() override;

    // The data module is created right after the main window; the windows that need it come later.
    void setDataModule(TDM& DM);

    QTabWidget* PageControl1;
    RequestsTab* TabSheet_za;
    ShortageTab* TabSheet_Def;
    QMenu* Menu_Spr;
    QAction* N_Izg;
    QAction* N_Period;
    QAction* N_Izdelie;

    Connection& ADOConnection1() { return m_connection; }
    ApprovalCommand& approval() { return *m_approval; }
    RequestCommands& requestCommands() { return *m_commands; }
    // The manufacturer window, created on its first use and kept for the rest of the run.
    TForm_Izg& Form_Izg();

    // Handlers.
    void FormCreate();
    void FormShow();
    void PageControl1Change(int index);
    void N_IzgClick();
    void N_PeriodClick();

    // The request statement for the signed-in user's role.
    static QString requestStatement();
    // The caption of the request header panel for the signed-in user's role.
    static QString requestCaption();

    // RequestOperations.
    Dataset& requestList() override;
    Dataset& lines() override;
    bool prov_utv() override;
    void ToolButton3Click() override;
    void MemTableEh_zaAfterScroll() override;
    void reopenLines() override;
    void locateRequest(qint64 code) override;
    void showRequestTab() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildMenu();
    void connectRequestToolbar();

    Connection& m_connection;
    TDM* m_dm = nullptr;
    std::unique_ptr<ApprovalCommand> m_approval;
    std::unique_ptr<RequestCommands> m_commands;
    TForm_Izg* m_formIzg = nullptr;
};
