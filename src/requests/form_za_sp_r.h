#pragma once

#include "db/dataset.h"
#include "session/unit1.h"

#include <QDialog>

class Connection;
class DateField;
class DbLabel;
class DbLineEdit;
class LookupBox;
class QGroupBox;
class QLabel;
class QPushButton;
class RequestOperations;
class TDM;

// The line editor: one line of Заявки_ИРК_специф (ADODataSet_za_sp_R), with the ДСЕ list of its
// tooling item (ADODataSet_det_i) and the supplier list of the data module. Created once at start-up,
// after the main window and the data module, and reused for every line.
//
// Who may change what: workshop users the number, the quantity and the ДСЕ; planners (Призн_ОПП)
// and administrators the purchasing data, which only they see; planners not the number, quantity and
// ДСЕ. The purchasing panel is decided once, at creation; the read-only rules at every showing.
//
// OK checks the typed values first (a refused value names its field and writes nothing), then saves
// the line and sends xp_sort_nn in one transaction: when the database refuses either, both are
// undone, the server's text is shown and the editor stays open with everything typed. "Отмена" and
// the title-bar button save nothing.
class TForm_za_sp_R : public QDialog
{
    Q_OBJECT
public:
    TForm_za_sp_R(const TTek_polz& user, TDM& DM, Connection& ADOConnection1, RequestOperations& requests,
                  QWidget* parent = nullptr);
    ~TForm_za_sp_R() override;

    // The ДСЕ list of the line's tooling item and the line itself.
    Dataset ADODataSet_det_i;
    Dataset ADODataSet_za_sp_R;

    // Reads the ДСЕ list of a tooling item and the line, and puts the line into edit mode; the ДСЕ list
    // stands on the line's ДСЕ. Throws DbError, also when the line is no longer there.
    void openLine(qint64 id, qint64 toolingCode);

    // Handlers.
    void FormCreate();
    void FormShow();
    void BitBtn1Click();
    void BitBtn2Click();
    void DBLookupComboboxEh_DSEKeyValueChanged();

    static QString dseStatement(qint64 toolingCode);
    static QString lineStatement(qint64 id);
    static QString sortStatement(qint64 requestCode, qint64 id, const QString& number);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QWidget* buildMainPanel(RequestOperations& requests);
    QWidget* buildPurchasingPanel();
    QWidget* buildButtons();
    // Saves the line and renumbers in one transaction; on failure the typed values are put back.
    void saveLine();

    TTek_polz m_user;
    TDM& m_dm;
    Connection& m_connection;
    RequestOperations& m_requests;

    QWidget* Panel_main = nullptr;
    DbLabel* DBText_osn = nullptr;
    DbLineEdit* DBEdit_nn = nullptr;
    DbLineEdit* DBEdit_kol = nullptr;
    DbLabel* DBText_izd = nullptr;
    LookupBox* DBLookupComboboxEh_DSE = nullptr;
    QWidget* Panel_R_za_sp = nullptr;
    LookupBox* DBLookupComboboxEh_Postav = nullptr;
    DbLineEdit* DBEdit_stoim = nullptr;
    QGroupBox* GroupBox_zapros = nullptr;
    DbLineEdit* DBEdit_nom_zapr = nullptr;
    DateField* DBDateTimeEditEh_zapr = nullptr;
    QGroupBox* GroupBox_schet = nullptr;
    DbLineEdit* DBEdit_nom_schet = nullptr;
    DateField* DBDateTimeEditEh_schet = nullptr;
    DateField* DBDateTimeEditEh_srok = nullptr;
    DateField* DBDateTimeEditEh_poluch = nullptr;
    DbLineEdit* DBEdit_treb = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};
