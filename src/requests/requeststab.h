#pragma once

#include "db/dataset.h"

#include <QWidget>
#include <exception>
#include <functional>

class Connection;
class QAction;
class DataGrid;
class DbLabel;
class QLabel;
class QPushButton;
class QSplitter;
class QToolBar;
class QToolButton;
class RecordNavigator;

// The request tab of the main window: the request list (upper grid), the lines of the current request
// (lower grid), the request toolbar, and the reload operations that the other windows run after they
// have changed requests or lines. The toolbar's commands belong to other classes; the main window
// connects them.
//
// The current-request step (MemTableEh_zaAfterScroll) runs by itself whenever the current request
// changes. When that happens inside one of the named operations, an error of the step is handed on
// to the operation's caller; when the user moved the row, it is shown as the standard error message.
class RequestsTab : public QWidget
{
    Q_OBJECT
public:
    explicit RequestsTab(Connection& ADOConnection1, QWidget* parent = nullptr);
    ~RequestsTab() override;

    // The request list: the rows of ADODataSet_za's statement, held in memory (MemTableEh_za).
    Dataset MemTableEh_za;
    // The lines of the current request, editable in place and written back row by row.
    Dataset ADODataSet_za_sp;

    // Controls, named as in the layout.
    QLabel* Panel_zag_za;
    DataGrid* DBGridEh_za;
    QToolBar* ToolBar1;
    RecordNavigator* cxDBNavigator2;
    QToolButton* ToolButton1;
    QToolButton* ToolButton_Red;
    QToolButton* ToolButton_del_za;
    QToolButton* ToolButton3;
    QPushButton* BitBtn_utv;
    QPushButton* BitBtn_print_za;
    QPushButton* BitBtn_test;
    QSplitter* Splitter1;
    QWidget* Panel_za_sp;
    QWidget* Panel2;
    DbLabel* DBText_nomer;
    DbLabel* DBText_izg;
    QPushButton* BitBtn1;
    RecordNavigator* cxDBNavigator3;
    DataGrid* DBGridEh_za_sp;

    // The list's statement (chosen by role when the main window is created) and its first opening.
    void setRequestStatement(const QString& text);
    void openRequestList();

    // The developer's debug print button.
    void setDebugPrintVisible(bool visible);

    // The named operations; each throws DbError.
    void MemTableEh_zaAfterScroll();
    void ToolButton3Click();
    void ToolButton_Ref_spClick();
    void BitBtn1Click();
    // Close and reopen the lines with their present statement.
    void reopenLines();
    // Locate the list on a request code; the step runs when the row changes.
    void locateRequest(qint64 code);
    // Close and reopen the list (the step runs for its first row).
    void reopenRequestList();
    // Move the list as the record navigator would; the step runs when the row changes.
    void moveRequestList(const std::function<void()>& move);

    // The current request: its code (0 when the list is empty) and its approval mark.
    qint64 currentRequestCode() const;
    bool currentRequestApproved() const;

    // Key handling of the lines grid (Enter, Up, Down save and reload); true consumes the key.
    bool DBGridEh_za_spKeyDown(int key);

    static QString linesStatement(qint64 requestCode);
    // The line columns a planner or administrator may edit in place on a request not yet approved.
    static const QStringList& editableLineFields();

private:
    void buildLayout();
    void buildRequestGrid();
    void buildLinesGrid();
    QWidget* buildToolbar();
    QWidget* buildLinesHeader();
    void onRequestScrolled();
    // Runs a dataset call during which the step may run by itself, and hands its error on.
    void scrolling(const std::function<void()>& call);
    void DBGridEh_zaDrawColumnCell(int position, int field, struct CellColours& colours) const;
    void DBGridEh_za_spDrawColumnCell(int position, int field, struct CellColours& colours) const;

    Connection& m_connection;
    QAction* m_debugPrintAction = nullptr;
    int m_operationDepth = 0;
    std::exception_ptr m_deferredError;
};
