#pragma once

#include "db/dataset.h"
#include "session/unit1.h"
#include "shortage/pendingrequests.h"
#include "ui/datagrid.h"
#include "ui/rowbadge.h"

#include <QWidget>
#include <memory>

class AddToRequestCommand;
class Connection;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordNavigator;
class RequestOperations;

// The "Дефицит" tab of the main window: the shortage list of View_Дефицит, read once on request and
// then filtered, sorted, counted and coloured in memory; the rows marked in its grid go to the
// current request with "Добавить в заявку".
//
// The list is "not loaded" (closed, filter boxes and both buttons disabled) until
// BitBtn_zag_defClick() has read it; it then stays loaded for the rest of the run. A load that fails
// leaves it not loaded, with the window as it was before the click, so that it can be tried again.
//
// The cell colours come from the background colours of the three holders Edit_color_red,
// Edit_color_green and Edit_color_blue, read at every painted cell, so legend and cells agree.
//
// With the list, the tab reads which items already stand in unapproved requests of their workshop
// (PendingRequests) and flags those rows (DBGridEh_defRowBadge); "Экспорт в Excel" writes the grid
// as shown, with its colours, to an xlsx file.
class ShortageTab : public QWidget
{
    Q_OBJECT
public:
    ShortageTab(Connection& ADOConnection1, RequestOperations& requests, QWidget* parent = nullptr);
    ~ShortageTab() override;

    // The shortage list: the query and the in-memory table in one.
    Dataset MemTableEh_Def;

    // The set-up for the signed-in user when the main window is created: the list closed (it is read
    // for this user's role), the filter group disabled, two-level column titles.
    void setUpForUser(const TTek_polz& user);

    // The named operations; each throws DbError. The buttons and boxes run them guarded.
    // Reads the list once (the statement by the signed-in user's role), and with it the unapproved
    // requests that hold its items; does nothing when loaded. Either failing leaves it not loaded.
    void BitBtn_zag_defClick();
    // Rebuilds the filter from the four boxes and applies it; does nothing while not loaded.
    void Requery_Def();
    // Writes the current row's number and the row count into Edit_nz and Edit_Count.
    void MemTableEh_DefAfterScroll();
    // "Добавить в заявку": the approval check, then add_sp().
    void BitBtn_add_zaClick();
    void add_sp();

    // The painting hook of the grid: the background of the cell at a position of the list and a field,
    // from the holders (see shortage::cellHolder); other cells keep the grid's colours.
    void DBGridEh_defDrawColumnCell(int position, int field, CellColours& colours) const;
    // The flag of a row whose tooling item already stands in unapproved requests of the row's
    // workshop: a warning picture and the requests' numbers as its tool tip; none for other rows.
    RowBadge DBGridEh_defRowBadge(int position) const;
    // "Экспорт в Excel": the grid as shown, with its colours, into an xlsx file.
    void BitBtn_xls_defClick();

    // The colours the holders hold.
    QColor redColour() const;
    QColor greenColour() const;
    QColor blueColour() const;

    // The grid's columns: fields, titles, widths (pixels at 120 dpi) and maxima.
    static QList<GridColumn> gridColumns();

private:
    void buildLayout();
    QWidget* buildFilterStrip();
    QWidget* buildLegendStrip();
    void buildGrid();
    QWidget* buildBottomStrip();
    void connectHandlers();
    // Shows or hides "Подождите..." and repaints the window at once: the work that follows blocks
    // the event loop, so an ordinary update would only appear after it.
    void setWaiting(bool waiting);
    void rememberStockFields();
    void rememberKeyFields();
    CellPainter cellColours() const;

    Connection& m_connection;
    TTek_polz m_user;
    std::unique_ptr<AddToRequestCommand> m_addToRequest;

    // Controls; their object names are those of the layout.
    QWidget* Panel_top1;
    QGroupBox* GroupBox_f;
    QCheckBox* CheckBox_dvig;
    QCheckBox* CheckBox_no_dvig;
    QCheckBox* CheckBox_R_dop;
    QCheckBox* CheckBox_R_nul;
    QPushButton* BitBtn_zag_def;
    QWidget* Panel_top2;
    QLineEdit* Edit_color_red;
    QLineEdit* Edit_color_green;
    QLineEdit* Edit_color_blue;
    QLabel* Label3;
    QLabel* Label4;
    DataGrid* DBGridEh_def;
    QWidget* Panel_bot_def;
    QLineEdit* Edit_nz;
    QLineEdit* Edit_Count;
    RecordNavigator* cxDBNavigator1;
    QLabel* Label_wait;
    QPushButton* BitBtn_xls_def;
    QPushButton* BitBtn_add_za;
    QPushButton* BitBtn_ref_def;
    // Field indexes of the columns the colouring reads, taken when the list opens.
    struct StockFields
    {
        int actual = -1;
        int calculated = -1;
        int allowed = -1;
        int plusOrdered = -1;
    } m_stock;
    // Field indexes of the item's and the workshop's codes, which the flags are found by.
    struct KeyFields
    {
        int item = -1;
        int workshop = -1;
    } m_keys;
    PendingRequests m_pending;
    QIcon m_pendingIcon;
};
