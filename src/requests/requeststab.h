#pragma once

#include "db/dataset.h"
#include "requests/requestoperations.h"
#include "session/unit1.h"

#include <QWidget>
#include <exception>
#include <functional>
#include <memory>

class ApprovalCommand;
class LineCommands;
class Connection;
class DataGrid;
class DbLabel;
class QAction;
class QLabel;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class RecordNavigator;
class RequestCommands;
class TDM;
class TForm_Izg;
class TForm_find_o;
class TForm_za_sp_R;
struct CellColours;

// The request tab of the main window: the request list (upper grid), the lines of the current request
// (lower grid), the request toolbar with its commands, and the reload operations that the other
// windows run after they have changed requests or lines (RequestOperations).
//
// The current-request step (MemTableEh_zaAfterScroll) runs by itself whenever the current request
// changes. When that happens inside one of the named operations, an error of the step is handed on
// to the operation's caller; when the user moved the row, it is shown as the standard error message.
//
// Controls carry the names of the layout as object names (DBGridEh_za, BitBtn_utv, …).
class RequestsTab : public QWidget, public RequestOperations
{
    Q_OBJECT
public:
    explicit RequestsTab(Connection& ADOConnection1, QWidget* parent = nullptr);
    ~RequestsTab() override;

    // The request list: the rows of ADODataSet_za's statement, held in memory (MemTableEh_za).
    Dataset MemTableEh_za;
    // The lines of the current request, editable in place and written back row by row.
    Dataset ADODataSet_za_sp;

    // The set-up for the signed-in user, once, when the main window is created: the request statement
    // of the role, the list's first opening, the workshop column, the header caption and the
    // developer's debug print button. Throws DbError when the list cannot be read.
    void setUpForUser(const TTek_polz& user);
    // The data module arrives after the main window: "Новая заявка" and "Удалить" work from then on.
    // formIzg gives the manufacturer window, created on its first use and shared with the directory.
    void setDataModule(TDM& DM, std::function<TForm_Izg&()> formIzg);
    // The line editor is created after the data module; the line commands work from then on.
    void setLineEditor(TForm_za_sp_R& Form_za_sp_R);

    // The request statement and the header caption for a user's role.
    static QString requestStatement(const TTek_polz& user);
    static QString requestCaption(const TTek_polz& user);
    static QString linesStatement(qint64 requestCode);

    // RequestOperations; each throws DbError.
    Dataset& requestList() override { return MemTableEh_za; }
    Dataset& lines() override { return ADODataSet_za_sp; }
    qint64 currentRequestCode() const override;
    bool currentRequestApproved() const override;
    bool prov_utv() override;
    void ToolButton3Click() override;
    void ToolButton_Ref_spClick() override;
    void MemTableEh_zaAfterScroll() override;
    void reopenLines() override;
    void reopenRequestList() override;
    void locateRequest(qint64 code) override;
    void moveRequestList(const std::function<void()>& move) override;
    void showRequestTab() override;
    void focusRequestList() override;
    void ToolButton_red_spClick() override;
    void ToolButton_del_spClick() override;

    void BitBtn1Click() override;
    // The tooling search window, created at its first opening and kept for the run, shown modally.
    void openToolingSearch();
    // Key handling of the lines grid (Enter, Up, Down save and reload); true consumes the key.
    bool DBGridEh_za_spKeyDown(int key);
    // The toolbar's "Excel" menu: the request list, or the lines of the current request, as shown
    // and with their colours, into an xlsx file.
    void exportRequestList();
    void exportLines();

private:
    void buildLayout();
    void buildRequestGrid();
    void buildLinesGrid();
    QWidget* buildToolbar();
    QWidget* buildLinesHeader();
    void connectToolbar();
    void onRequestScrolled();
    // Runs a dataset call during which the step may run by itself, and hands its error on.
    void scrolling(const std::function<void()>& call);
    QToolButton* buildExportButton();
    void DBGridEh_zaDrawColumnCell(int position, int field, CellColours& colours) const;
    void DBGridEh_za_spDrawColumnCell(int position, int field, CellColours& colours) const;

    Connection& m_connection;
    TTek_polz m_user;
    std::unique_ptr<ApprovalCommand> m_approval;
    std::unique_ptr<RequestCommands> m_commands;
    std::unique_ptr<LineCommands> m_lineCommands;
    TForm_find_o* m_toolingSearch = nullptr;

    QLabel* Panel_zag_za = nullptr;
    DataGrid* DBGridEh_za = nullptr;
    QToolBar* ToolBar1 = nullptr;
    RecordNavigator* cxDBNavigator2 = nullptr;
    QToolButton* ToolButton1 = nullptr;
    QToolButton* ToolButton_Red = nullptr;
    QToolButton* ToolButton_del_za = nullptr;
    QToolButton* ToolButton3 = nullptr;
    QPushButton* BitBtn_utv = nullptr;
    QPushButton* BitBtn_print_za = nullptr;
    QPushButton* BitBtn_test = nullptr;
    QToolButton* ToolButton_xls = nullptr;
    QAction* m_debugPrintAction = nullptr;
    QSplitter* Splitter1 = nullptr;
    QWidget* Panel_za_sp = nullptr;
    QWidget* Panel2 = nullptr;
    DbLabel* DBText_nomer = nullptr;
    DbLabel* DBText_izg = nullptr;
    QPushButton* BitBtn1 = nullptr;
    RecordNavigator* cxDBNavigator3 = nullptr;
    DataGrid* DBGridEh_za_sp = nullptr;

    int m_operationDepth = 0;
    std::exception_ptr m_deferredError;
};
