#pragma once

#include <QDialog>

class DataGrid;
class QPushButton;
class QWidget;
class RecordNavigator;
class TDM;

// The manufacturer window: the editable directory of Таблица_Изг, or the picker of a manufacturer
// for a new request. Created on first use and reused; each opening sets itself up. The list is the
// shared DM.ADODataSet_Izg, so its current row survives between uses.
class TForm_Izg : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_Izg(TDM& DM, QWidget* parent = nullptr);

    // Title "Изготовители", the note column, the navigator, an editable grid.
    void setUpAsDirectory();
    // Title "Выберите Изготовителя", OK and "Отмена", no note column, a read-only grid.
    void setUpAsPicker();

    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    bool DBGridEh_IzgKeyDown(int key);
    TDM& m_dm;
    // Controls; their object names are those of the layout.
    DataGrid* DBGridEh_Izg;
    QWidget* Panel1;
    RecordNavigator* cxDBNavigator1;
    QWidget* Panel2;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
};
