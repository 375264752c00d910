#pragma once

#include "db/dataset.h"

#include <QDialog>
#include <array>
#include <functional>

class Connection;
class DataGrid;
class DateField;
class DbCheckBox;
class DbLabel;
class DbLineEdit;
class LookupBox;
class QPushButton;
class QToolBar;
class QToolButton;
class RequestOperations;
class SuggestionBox;
class TDM;

// The request header editor: the header row of one request in Заявки_ИРК (ADODataSet_Red_za) with its
// suggestion lists and signature names, and below it the request's lines, which are the request
// tab's line dataset, with a toolbar that runs the request tab's line commands and opens the tooling
// search.
//
// A fresh window is made for every opening, so the signature panel starts hidden. The lists are
// read at every showing: the manufacturers once per run, the seven signature lists for the request's
// own workshop, the reasons and notes as used so far in any request.
//
// OK checks the typed values (a year, number or date that is not one names its field and writes
// nothing), then saves the header and sends add_ЗаписиИРК_изСпец or del_ЗаписиИРК_изСпец (by the
// stored approval mark) in one transaction: when the database refuses either, both are undone, the
// server's text is shown and the editor stays open with what was typed. "Отмена" and the title-bar
// button write and send nothing.
class TForm_Red_za : public QDialog
{
    Q_OBJECT
public:
    // openToolingSearch shows the tooling search window (one window kept for the run).
    TForm_Red_za(TDM& DM, Connection& ADOConnection1, RequestOperations& requests,
                 std::function<void()> openToolingSearch, QWidget* parent = nullptr);
    ~TForm_Red_za() override;

    // The header row, the two suggestion lists and the seven signature lists (ADODataSet1 … 7).
    Dataset ADODataSet_Red_za;
    Dataset ADODataSet_Prich;
    Dataset ADODataSet_Prim_IRK;
    std::array<Dataset, 7> ADODataSet_podp;

    // Reads the header row of a request and puts it into edit mode. Throws DbError, also when the
    // request is no longer there.
    void openHeader(qint64 requestCode);

    // Handlers.
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn_razvClick();
    void ToolButton2Click();
    void ToolButton5Click();
    void ToolButton_del_spClick();
    void ToolButton_Ref_spClick();

    static QString headerStatement(qint64 requestCode);
    static QString signatureStatement(int role, const QString& workshopCode);
    static QString reasonsStatement();
    static QString notesStatement();

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildHeaderPanel();
    QWidget* buildSignaturePanel();
    QWidget* buildButtonBar();
    void buildLinesGrid();
    QToolBar* buildLineToolbar();
    QWidget* buildFooter();

    TDM& m_dm;
    Connection& m_connection;
    RequestOperations& m_requests;
    std::function<void()> m_openToolingSearch;

    DbLabel* DBText_cex = nullptr;
    LookupBox* DBLookupComboboxEh_Izg = nullptr;
    DbLineEdit* DBEdit_god = nullptr;
    DbLineEdit* DBEdit_nomer = nullptr;
    DateField* DBDateTimeEditEh_data = nullptr;
    SuggestionBox* DBComboBox_prich = nullptr;
    SuggestionBox* DBComboBox_prim = nullptr;
    DbCheckBox* DBCheckBox1 = nullptr;
    QWidget* Panel_podp1 = nullptr;
    QPushButton* BitBtn_razv = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    DataGrid* DBGridEh_za_sp = nullptr;
    QToolBar* ToolBar2 = nullptr;
};
