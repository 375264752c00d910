#pragma once

#include "db/dataset.h"

#include <QDialog>

class Connection;
class DataGrid;
class QLabel;
class QLineEdit;
class QPushButton;
class RecordNavigator;
class RequestOperations;

// "Поиск оснастки": finds tooling items in the catalogue of the current request's workshop and
// copies the current or the marked ones into that request as lines.
//
// One window serves every opening. Each showing (FormShow) fetches the catalogue of the then current
// request's workshop and puts the request's manufacturer into the second box; the designation box
// keeps what it held. The search is a local filter on the fetched rows (LIKE, case-insensitive for
// Cyrillic and Latin letters); the grid's filter row and title sort apply on top of it.
//
// Keys: only the two text boxes are Tab stops; Enter in either runs the search and never closes the
// window (no button is a default button); releasing Down or Up anywhere in the window moves the
// focus to the next or previous text box. Escape closes it.
//
// Controls carry the names of the layout as object names (Edit1, BitBtn_find, DBGridEh_find_o, …).
class TForm_find_o : public QDialog
{
    Q_OBJECT
public:
    TForm_find_o(Connection& ADOConnection1, RequestOperations& requests, QWidget* parent = nullptr);
    ~TForm_find_o() override;

    // The catalogue of the request's workshop, fetched at every showing.
    Dataset ADODataSet_find_o;

    // Every catalogue item of a workshop once, with its latest manufacturer, by designation. The
    // workshop goes between quotes with its apostrophes doubled.
    static QString catalogueStatement(const QString& workshop);
    // The local filter of the two boxes, "*" read as "%" and apostrophes doubled; empty when both
    // boxes are.
    static QString searchFilterText(const QString& designation, const QString& manufacturer);

    // Handlers; those that reach the database throw DbError (the key and show handlers run them
    // guarded).
    void FormShow();
    void BitBtn_findClick();
    void BitBtn1Click();
    void BitBtn3Click();
    // A key pressed in either text box; true when it was used (Enter: the search).
    bool Edit1KeyPress(int key);
    // A key released anywhere in the window; Down and Up move between the text boxes.
    void FormKeyUp(int key);
    // "Копировать": the marked rows in screen order (all or none added), else the current row; items
    // that the request already holds are named in a question first (addlines::confirmRepeats).
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;

private:
    QWidget* buildSearchStrip();
    void buildGrid();
    QWidget* buildBottomStrip();
    QPushButton* button(const QString& caption, const char* name);

    Connection& m_connection;
    RequestOperations& m_requests;

    QWidget* Panel2 = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QLabel* Label1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn_find = nullptr;
    DataGrid* DBGridEh_find_o = nullptr;
    QWidget* Panel1 = nullptr;
    RecordNavigator* cxDBNavigator4 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};
