#pragma once

#include "db/dataset.h"

#include <QDialog>

class Connection;
class DataGrid;
class DbLineEdit;
class QPushButton;

// The averaging period per tooling type: the list, read afresh at every show, refreshed through
// prov_add_Период_ТипОсн. Numbers change only through the editor of one row.
class TForm_Period : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Period(Connection& ADOConnection1, QWidget* parent = nullptr);

    // The list (ADODataSet_per's rows in memory).
    Dataset MemTableEh_per;

    void FormShow();
    // Sends the procedure, re-reads the list and returns to the current row by its ID.
    void BitBtn11Click();
    // Opens the editor of the current row.
    void BitBtn1Click();

    static QString listStatement();
    static QString editorStatement(qint64 id);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void reopen();
    Connection& m_connection;
    // Controls; their object names are those of the layout.
    DataGrid* DBGridEh2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn11;
};

// The editor of one row of Период_ТипОсн. OK posts the change and refreshes the list; a change the
// database refuses keeps the editor open with the typed values.
class TForm_Period_R : public QDialog
{
    Q_OBJECT
public:
    TForm_Period_R(Connection& ADOConnection1, TForm_Period& list, QWidget* parent = nullptr);

    Dataset ADODataSet_Period_R;

    void BitBtn1Click();
    void BitBtn2Click();

private:
    TForm_Period& m_list;
    // Controls; their object names are those of the layout.
    DbLineEdit* DBEdit_months;
    DbLineEdit* DBEdit_note;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
