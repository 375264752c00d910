// The line editor and line deletion, through the request tab's line commands.

#include "app_fixture.h"
#include "requests_fixture.h"

#include "common/testoutput.h"
#include "common/widgets.h"
#include "requests/requeststab.h"
#include "ui/boundcontrols.h"
#include "ui/guard.h"
#include "ui/lookupbox.h"
#include "ui/uihelpers.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// Builds a user signed in to workshop 1, shown as "12", with the planning flag Призн_ОПП and the
// admin flag Призн_Адм set by the caller. The roles in these tests differ only in these two flags.
TTek_polz user(bool planning, bool admin)
{
    TTek_polz u;
    u.КодЦеха = 1;
    u.Цех = u"12"_s;
    u.Призн_ОПП = planning;
    u.Призн_Адм = admin;
    return u;
}

// A workshop user has neither flag, a planner has only Призн_ОПП and an administrator has only
// Призн_Адм.
TTek_polz workshopUser()
{
    return user(false, false);
}
TTek_polz planner()
{
    return user(true, false);
}
TTek_polz administrator()
{
    return user(false, true);
}

// The supplier query the editor is expected to log while it opens. The log is compared as exact
// text, so the spacing and the \r\n line breaks must match character for character.
const QString suppliers =
    u"SELECT TOP (100) PERCENT КодПост, Кратко, Название\r\nFROM  dbo.Поставщики\r\nORDER BY Кратко"_s;
// The reading of request 1's lines. It appears in the log each time the lines grid reloads after a
// save or a delete.
const QString lines1 = u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =1) ORDER BY Ном_пп"_s;

QString dseOf(int item)
{
    return u"SELECT DISTINCT ID_DSE, ДСЕ, Изделие, Приоритетное, Код_Изд, Код_Оснастки FROM  "
           u"dbo.View_ДСЕ_Изд "
           "WHERE Код_Оснастки = %1ORDER BY Приоритетное desc, ДСЕ"_s.arg(item);
}

QString lineRow(int id)
{
    return u"select * FROM  dbo.Заявки_ИРК_специф WHERE ID =%1"_s.arg(id);
}

// The program over the small plant, signed in, on a request and one of its lines.
struct Program
{
    // The order matters. Plant data goes in first because the fixture starts on an empty schema,
    // then the program starts signed in, the request is selected and the line is located. Clearing
    // the log last leaves only the queries of the command under test. A line of 0 skips the
    // locate, for a request that has no lines.
    explicit Program(const TTek_polz& signedIn, qint64 request = 1, qint64 line = 10)
    {
        requestsfixture::fillPlant(app.db);
        app.start(signedIn);
        app.selectRequest(request);
        if (line > 0)
            QVERIFY(tab().ADODataSet_za_sp.locate(u"ID"_s, line));
        app.clearLog();
    }

    // Reaches the requests tab through the main window on every call, so it always matches the
    // window the fixture started.
    RequestsTab& tab() { return *app.gl->TabSheet_za(); }
    // Runs a line command as the toolbar's button does.
    void edit()
    {
        ui::guarded([this] { tab().ToolButton_red_spClick(); });
    }
    void remove()
    {
        ui::guarded([this] { tab().ToolButton_del_spClick(); });
    }
    QStringList linesOfRequest1()
    {
        return app.db.rows(u"SELECT ID, Ном_пп FROM Заявки_ИРК_специф WHERE КодЗаявки = 1 ORDER BY Ном_пп"_s);
    }

    // Starts from tables with no rows; the constructor's fillPlant supplies every row the tests
    // read.
    AppFixture app{TestDatabase::Content::SchemaOnly};
};

} // namespace

using requestsfixture::approvalWarning;
using requestsfixture::retype;

// Opens the line editor and deletes lines through Program, checking the dialog's state, the logged
// queries and the rows left in the database.
class tst_lineeditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Administrators and planners both get the purchasing panel. Only a planner gets the line's
    // own fields (number, quantity and ДСЕ) read-only.
    void setsItselfUpForTheRole_data()
    {
        QTest::addColumn<TTek_polz>("signedIn");
        QTest::addColumn<bool>("purchasing");
        QTest::addColumn<bool>("ownFieldsReadOnly");
        QTest::addColumn<QString>("picture");
        QTest::newRow("workshop user") << workshopUser() << false << false << u"line_editor_workshop.png"_s;
        QTest::newRow("administrator") << administrator() << true << false << QString();
        QTest::newRow("planner") << planner() << true << true << u"line_editor_planner.png"_s;
    }
    void setsItselfUpForTheRole()
    {
        QFETCH(TTek_polz, signedIn);
        QFETCH(bool, purchasing);
        QFETCH(bool, ownFieldsReadOnly);
        QFETCH(QString, picture);
        Program p(signedIn);
        // Created once at start-up: the panel and the height are decided there.
        QCOMPARE(p.app.lineEditor->height(), ui::px(purchasing ? 611 : 611 - 337));
        bool shown = false;
        // The queued action runs while the editor is shown modally, so the checks see the live
        // dialog. The shown flag proves that the dialog opened at all.
        p.app.modals.enqueue([&](QDialog& dialog) {
            shown = true;
            QCOMPARE(dialog.windowTitle(), u"Редактирование позиции Заявки"_s);
            QCOMPARE(child<QWidget>(&dialog, "Panel_R_za_sp")->isVisible(), purchasing);
            QCOMPARE(child<QLabel>(&dialog, "DBText_osn")->text(), u"Фреза концевая А-1"_s);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_nn")->text(), u"1"_s);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_kol")->text(), u"5"_s);
            QCOMPARE(child<LookupBox>(&dialog, "DBLookupComboboxEh_DSE")->currentText(), u"ДСЕ-1"_s);
            QCOMPARE(child<QLabel>(&dialog, "DBText_izd")->text(), u"И-100"_s);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_nn")->isReadOnly(), ownFieldsReadOnly);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_kol")->isReadOnly(), ownFieldsReadOnly);
            QCOMPARE(child<LookupBox>(&dialog, "DBLookupComboboxEh_DSE")->isReadOnly(), ownFieldsReadOnly);
            // Cost and supplier are editable exactly when the purchasing panel is shown.
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_stoim")->isReadOnly(), !purchasing);
            QCOMPARE(child<LookupBox>(&dialog, "DBLookupComboboxEh_Postav")->isReadOnly(), !purchasing);
            // The supplier list: Кратко in the box, in its order.
            auto* supplier = child<LookupBox>(&dialog, "DBLookupComboboxEh_Postav");
            QCOMPARE(supplier->count(), 2);
            QCOMPARE(supplier->itemText(0), u"Альфа"_s);
            if (!picture.isEmpty())
                QVERIFY(dialog.grab().save(testOutputPath(picture)));
        });
        p.edit();
        QVERIFY(shown);
        QCOMPARE(p.app.log(), (QStringList{dseOf(1), lineRow(10), suppliers}));
        QVERIFY(p.app.messages.shown().isEmpty());
    }

    // An approved request: planners still edit a line (not delete one); everybody else is refused.
    void approvalDecidesWhoMayEditAndDelete_data()
    {
        // Request 2 is the approved one. Of these rows, only a planner editing gets the dialog.
        // Deleting is refused for every role listed.
        QTest::addColumn<TTek_polz>("signedIn");
        QTest::addColumn<bool>("deleting");
        QTest::addColumn<bool>("opens");
        QTest::newRow("planner edits") << planner() << false << true;
        QTest::newRow("administrator edits") << administrator() << false << false;
        QTest::newRow("workshop user edits") << workshopUser() << false << false;
        QTest::newRow("planner deletes") << planner() << true << false;
        QTest::newRow("administrator deletes") << administrator() << true << false;
    }
    void approvalDecidesWhoMayEditAndDelete()
    {
        QFETCH(TTek_polz, signedIn);
        QFETCH(bool, deleting);
        QFETCH(bool, opens);
        Program p(signedIn, 2, 20);
        bool shown = false;
        p.app.modals.enqueue([&](QDialog&) { shown = true; });
        if (deleting)
            p.remove();
        else
            p.edit();
        QCOMPARE(shown, opens);
        if (opens) {
            QVERIFY(p.app.messages.shown().isEmpty());
        } else {
            QCOMPARE(p.app.messages.texts(), QStringList{approvalWarning()});
            // A refusal happens before any query, so the log stays empty.
            QCOMPARE(p.app.log(), QStringList());
        }
        // Request 2 keeps both of its lines in every row, whether the command was refused or
        // opened the editor.
        QCOMPARE(p.app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = 2"_s).toInt(), 2);
    }

    // Choosing ДСЕ-2 shows its product, И-200. OK stores both codes, giving "2|2" for КодДСЕ and
    // Код_Изд, and the lines grid then shows ДСЕ-2.
    void choosingAnotherDseStoresItsProduct()
    {
        Program p(administrator());
        p.app.modals.enqueue([&](QDialog& dialog) {
            auto* dse = child<LookupBox>(&dialog, "DBLookupComboboxEh_DSE");
            // The list: the priority ДСЕ first, then by name.
            QCOMPARE(dse->count(), 3);
            QCOMPARE(dse->itemText(1), u"ДСЕ-2"_s);
            dse->choose(1);
            QCOMPARE(child<QLabel>(&dialog, "DBText_izd")->text(), u"И-200"_s);
            child<QPushButton>(&dialog, "BitBtn1")->click();
        });
        p.edit();
        QCOMPARE(p.app.db.rows(u"SELECT КодДСЕ, Код_Изд FROM Заявки_ИРК_специф WHERE ID = 10"_s),
                 QStringList{u"2|2"_s});
        QCOMPARE(p.tab().ADODataSet_za_sp.text(u"ДСЕ"_s), u"ДСЕ-2"_s);
    }

    void savingRenumbersAndKeepsTheLineCurrent()
    {
        Program p(administrator(), 1, 12);
        p.app.modals.enqueue([&](QDialog& dialog) {
            retype(child<DbLineEdit>(&dialog, "DBEdit_nn"), u"1"_s);
            retype(child<DbLineEdit>(&dialog, "DBEdit_kol"), u"7"_s);
            // Clearing the log here drops the queries from opening, so the log holds only what OK
            // sends.
            p.app.clearLog();
            child<QPushButton>(&dialog, "BitBtn1")->click();
            QVERIFY(!dialog.isVisible());
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        });
        p.edit();
        // The update matches the row by ID and by the old number and quantity. It runs in one
        // transaction with the renumbering, which is committed only after both succeed.
        QCOMPARE(
            p.app.log().mid(0, 4),
            (QStringList{
                u"BEGIN TRANSACTION"_s,
                u"UPDATE [Заявки_ИРК_специф] SET [Ном_пп]=?, [КолЗаказ]=? WHERE [ID]=? AND [Ном_пп]=? AND [КолЗаказ]=?"_s,
                u"exec xp_sort_nn 1,12,1"_s, u"COMMIT"_s}));
        // The lines reload keeping the line: the lines, then the step's own reading.
        QCOMPARE(p.app.log().mid(4), (QStringList{lines1, lines1}));
        QCOMPARE(p.linesOfRequest1(), (QStringList{u"12|1"_s, u"10|2"_s, u"11|3"_s}));
        QCOMPARE(p.app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = 12"_s).toInt(), 7);
        QCOMPARE(p.tab().ADODataSet_za_sp.value(u"ID"_s).toInt(), 12);
        QCOMPARE(p.tab().ADODataSet_za_sp.recNo(), 1);
    }

    // The two ways of closing the editor without saving.
    void cancelAndTheTitleBarSaveNothing_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Отмена") << false;
        QTest::newRow("title bar") << true;
    }
    void cancelAndTheTitleBarSaveNothing()
    {
        QFETCH(bool, titleBar);
        Program p(administrator());
        p.app.modals.enqueue([&](QDialog& dialog) {
            retype(child<DbLineEdit>(&dialog, "DBEdit_kol"), u"9"_s);
            if (titleBar)
                dialog.close();
            else
                child<QPushButton>(&dialog, "BitBtn2")->click();
        });
        p.edit();
        // The log holds only the three readings made on opening, with no UPDATE, and the quantity
        // stays 5.
        QCOMPARE(p.app.log(), (QStringList{dseOf(1), lineRow(10), suppliers}));
        QCOMPARE(p.app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = 10"_s).toInt(), 5);
        // The editor's own dataset is not left in edit state after the cancel.
        QVERIFY(!p.app.lineEditor->ADODataSet_za_sp_R.isEditing());
    }

    // What the box shows is what would be sent: a number that is no number is refused before
    // anything is written, naming the field, and the editor keeps every typed value.
    void refusesValuesThatAreNoValueOfTheirField_data()
    {
        // Each row gives the field, the text typed into it and the warning expected. An empty
        // number is "not filled", letters in an integer field ask for an integer, and letters in
        // the cost field ask for a number.
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty number") << u"DBEdit_nn"_s << QString() << u"Поле «№ п/п» не заполнено."_s;
        QTest::newRow("number with a letter")
            << u"DBEdit_nn"_s << u"2a"_s << u"В поле «№ п/п» должно быть целое число, а не «2a»."_s;
        QTest::newRow("quantity")
            << u"DBEdit_kol"_s << u"12a"_s
            << u"В поле «Заказываемое Количество» должно быть целое число, а не «12a»."_s;
        QTest::newRow("cost") << u"DBEdit_stoim"_s << u"abc"_s
                              << u"В поле «Ориентировочная стоимость» должно быть число, а не «abc»."_s;
    }
    void refusesValuesThatAreNoValueOfTheirField()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Program p(administrator());
        p.app.modals.enqueue([&](QDialog& dialog) {
            // A valid value typed into another field, to show that a refusal keeps every typed
            // value, not only the bad one.
            retype(child<DbLineEdit>(&dialog, "DBEdit_nom_zapr"), u"Z-15"_s);
            auto* edit = child<DbLineEdit>(&dialog, field.toUtf8().constData());
            retype(edit, text);
            p.app.clearLog();
            child<QPushButton>(&dialog, "BitBtn1")->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(edit->text(), text);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_nom_zapr")->text(), u"Z-15"_s);
            // No query at all, so the check comes before the transaction starts.
            QCOMPARE(p.app.log(), QStringList());
            QCOMPARE(p.app.messages.shown().size(), 1);
            QCOMPARE(p.app.messages.shown().first(), (Message{message, u"Предупреждение"_s, QMessageBox::Ok,
                                                              QMessageBox::Warning, QMessageBox::Ok}));
            // Cancelling afterwards leaves Номер запроса empty in the database, which shows that
            // the valid Z-15 was never written either.
            child<QPushButton>(&dialog, "BitBtn2")->click();
        });
        p.edit();
        QVERIFY(p.app.db.value(u"SELECT \"Номер запроса\" FROM Заявки_ИРК_специф WHERE ID = 10"_s).isNull());
    }

    // A refused save or a refused renumbering undoes both, shows the server's text and keeps the
    // editor open with what was typed; once the database accepts, OK saves it all.
    void refusedSaveOrRenumberingUndoesBothAndKeepsTheTyping_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("serverText");
        QTest::newRow("save refused")
            << u"CREATE TRIGGER refuse BEFORE UPDATE OF КолЗаказ ON Заявки_ИРК_специф "
               "WHEN NEW.КолЗаказ > 100 BEGIN SELECT RAISE(ABORT, 'Слишком много'); END"_s
            << u"Слишком много"_s;
        QTest::newRow("renumbering refused")
            << u"CREATE TRIGGER refuse BEFORE UPDATE OF Ном_пп ON Заявки_ИРК_специф WHEN NEW.ID = 10 AND "
               "NEW.Ном_пп <> OLD.Ном_пп BEGIN SELECT RAISE(ABORT, 'Нумерация закрыта'); END"_s
            << u"Нумерация закрыта"_s;
    }
    void refusedSaveOrRenumberingUndoesBothAndKeepsTheTyping()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, serverText);
        Program p(administrator(), 1, 12);
        p.app.db.exec(trigger);
        p.app.modals.enqueue([&](QDialog& dialog) {
            retype(child<DbLineEdit>(&dialog, "DBEdit_nn"), u"1"_s);
            retype(child<DbLineEdit>(&dialog, "DBEdit_kol"), u"500"_s);
            child<QPushButton>(&dialog, "BitBtn1")->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(p.app.messages.shown().size(), 1);
            QCOMPARE(p.app.messages.shown().first().icon, QMessageBox::Critical);
            QVERIFY2(p.app.messages.shown().first().text.contains(serverText),
                     qPrintable(p.app.messages.shown().first().text));
            // After the ROLLBACK, the numbering and the quantity are exactly as before the save.
            QVERIFY(p.app.log().contains(u"ROLLBACK"_s));
            QCOMPARE(p.linesOfRequest1(), (QStringList{u"10|1"_s, u"11|2"_s, u"12|3"_s}));
            QCOMPARE(p.app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = 12"_s).toInt(), 3);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_nn")->text(), u"1"_s);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_kol")->text(), u"500"_s);

            // Dropping the trigger while the dialog is still open, then pressing OK again, shows
            // that the same typed values save on a retry.
            p.app.db.exec(u"DROP TRIGGER refuse"_s);
            child<QPushButton>(&dialog, "BitBtn1")->click();
            QVERIFY(!dialog.isVisible());
        });
        p.edit();
        QCOMPARE(p.linesOfRequest1(), (QStringList{u"12|1"_s, u"10|2"_s, u"11|3"_s}));
        QCOMPARE(p.app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = 12"_s).toInt(), 500);
    }

    void deletingLeavesTheLineAboveCurrent_data()
    {
        QTest::addColumn<qint64>("line");
        QTest::addColumn<qint64>("currentAfterwards");
        QTest::newRow("second line") << qint64(11) << qint64(10);
        QTest::newRow("first line") << qint64(10) << qint64(11);
    }
    void deletingLeavesTheLineAboveCurrent()
    {
        QFETCH(qint64, line);
        QFETCH(qint64, currentAfterwards);
        Program p(workshopUser(), 1, line);
        // The queued Yes answers the "Удалить запись?" confirmation that the delete asks.
        p.app.messages.enqueueAnswer(QMessageBox::Yes);
        p.remove();
        QCOMPARE(p.app.messages.shown(),
                 (QList<Message>{{u"Удалить запись?"_s, u"Удаление"_s, QMessageBox::Yes | QMessageBox::No,
                                  QMessageBox::Critical, QMessageBox::Yes}}));
        // One delete by ID, then the lines are read twice.
        QCOMPARE(p.app.log(),
                 (QStringList{u"delete from dbo.Заявки_ИРК_специф where id=%1"_s.arg(line), lines1, lines1}));
        QCOMPARE(p.tab().ADODataSet_za_sp.value(u"ID"_s).toLongLong(), currentAfterwards);
        // Nothing renumbers the others.
        QCOMPARE(p.app.db.rows(u"SELECT ID, Ном_пп FROM Заявки_ИРК_специф WHERE КодЗаявки = 1 ORDER BY ID"_s),
                 line == 11 ? (QStringList{u"10|1"_s, u"12|3"_s}) : (QStringList{u"11|2"_s, u"12|3"_s}));
    }

    void answeringNoDeletesNothing()
    {
        Program p(workshopUser(), 1, 11);
        p.app.messages.enqueueAnswer(QMessageBox::No);
        p.remove();
        QCOMPARE(p.app.log(), QStringList());
        QCOMPARE(p.tab().ADODataSet_za_sp.value(u"ID"_s).toLongLong(), 11);
    }

    void aRequestWithoutLinesOffersNothingToEditOrDelete()
    {
        // Request 3 has no lines, and a line of 0 skips the locate.
        Program p(administrator(), 3, 0);
        p.app.modals.enqueue([](QDialog&) { QFAIL("no editor may open"); });
        p.edit();
        p.remove();
        // The queued action is still pending, which proves that neither command opened a dialog.
        QCOMPARE(p.app.modals.pendingActions(), 1);
        QVERIFY(p.app.messages.shown().isEmpty());
        QCOMPARE(p.app.log(), QStringList());
    }
};

QTEST_MAIN(tst_lineeditor)
#include "tst_lineeditor.moc"
