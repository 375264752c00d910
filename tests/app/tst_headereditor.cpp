// The request header editor, opened by "Изменить" on the request toolbar.

#include "app_fixture.h"
#include "requests_fixture.h"

#include "common/testoutput.h"
#include "common/widgets.h"
#include "requests/form_red_za.h"
#include "requests/requeststab.h"
#include "ui/boundcontrols.h"
#include "ui/datagrid.h"
#include "ui/lookupbox.h"
#include "ui/suggestionbox.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// A user with no crib flag and no workshop name; only the code and two flags are set.
TTek_polz user(qint32 workshop, bool planning, bool admin)
{
    TTek_polz u;
    u.КодЦеха = workshop;
    u.Призн_ОПП = planning;
    u.Призн_Адм = admin;
    return u;
}

// The exact texts the program sends, \r\n included, since the logs are compared statement by
// statement.
const QString manufacturers = u"SELECT TOP (100) PERCENT Код_Цеха_Изг, Цех_Изг, Предприятие, Примечание\r\n"
                              "FROM  dbo.Таблица_Изг\r\nWHERE (Цех_Изг IS NOT NULL)\r\nORDER BY Цех_Изг"_s;
const QString reasons = u"SELECT DISTINCT TOP (100) PERCENT Причина\r\nFROM  dbo.Заявки_ИРК\r\n"
                        "WHERE (Причина IS NOT NULL)\r\nORDER BY Причина"_s;
const QString notes = u"SELECT DISTINCT TOP (100) PERCENT ПримечаниеИРК\r\nFROM  dbo.Заявки_ИРК\r\n"
                      "WHERE (ПримечаниеИРК IS NOT NULL)\r\nORDER BY ПримечаниеИРК"_s;
const QString workshopRequests =
    u"select * FROM  dbo.View_Заявки WHERE (Код_Цеха =1) ORDER BY Год DESC, НомерЗаявки DESC"_s;

QString header(int code)
{
    return u"select * FROM  dbo.Заявки_ИРК WHERE (КодЗаявки =%1)"_s.arg(code);
}

QString lines(int code)
{
    return u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =%1) ORDER BY Ном_пп"_s.arg(code);
}

// One call per role from 1 to 7 for a workshop code. Example: signatureLists(2) starts with "exec
// source_podp_za 1,2".
QStringList signatureLists(int workshop)
{
    QStringList calls;
    for (int role = 1; role <= 7; ++role)
        calls.append(u"exec source_podp_za %1,%2"_s.arg(role).arg(workshop));
    return calls;
}

QStringList entries(QComboBox* box)
{
    QStringList texts;
    for (int i = 0; i < box->count(); ++i)
        texts.append(box->itemText(i));
    return texts;
}

// The program over the small plant, signed in, on a request.
struct Program
{
    // Order matters: the plant is filled before the program starts, and the log is cleared last.
    // That way each test sees only the statements that follow. A request of 0 leaves the list
    // where start-up put it.
    explicit Program(const TTek_polz& signedIn, qint64 request)
    {
        requestsfixture::fillPlant(app.db);
        app.start(signedIn);
        if (request > 0)
            app.selectRequest(request);
        app.clearLog();
    }

    void pressEdit() { child<QToolButton>(app.gl->TabSheet_za(), "ToolButton_Red")->click(); }
    QString reasonOf(int code)
    {
        return app.db.value(u"SELECT Причина FROM Заявки_ИРК WHERE КодЗаявки = ?"_s, {code}).toString();
    }

    // SchemaOnly: fillPlant supplies every row.
    AppFixture app{TestDatabase::Content::SchemaOnly};
};

} // namespace

using requestsfixture::approvalWarning;
using requestsfixture::retype;

class tst_headereditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void refusesAnApprovedRequestAndOpensNothingForAnEmptyList_data()
    {
        QTest::addColumn<TTek_polz>("signedIn");
        QTest::addColumn<qint64>("request");
        QTest::addColumn<QStringList>("messages");
        // Request 2 is approved, so the admin only gets the warning.
        QTest::newRow("approved request")
            << user(1, false, true) << qint64(2) << QStringList{approvalWarning()};
        // Workshop 9 has no requests, so the list is empty and pressing Edit does nothing.
        QTest::newRow("empty list") << user(9, false, false) << qint64(0) << QStringList();
    }
    void refusesAnApprovedRequestAndOpensNothingForAnEmptyList()
    {
        QFETCH(TTek_polz, signedIn);
        QFETCH(qint64, request);
        QFETCH(QStringList, messages);
        Program p(signedIn, request);
        p.pressEdit();
        QCOMPARE(p.app.modals.titles(), QStringList());
        QCOMPARE(p.app.messages.texts(), messages);
        // Neither case sends a statement.
        QCOMPARE(p.app.log(), QStringList());
    }

    // The lists are read at every showing; the signature names are those of the request's workshop
    // (14), not of the user's (12).
    void readsTheHeaderAndTheListsOfTheRequestsWorkshop()
    {
        // The admin belongs to workshop 1, but request 4 is workshop 2's. The lists must follow
        // the request.
        Program p(user(1, false, true), 4);
        int openings = 0;
        // Checked at both openings; the screenshots are saved only at the first.
        const auto look = [&](QDialog& dialog) {
            ++openings;
            QCOMPARE(dialog.windowTitle(), u"Редактирование заявки"_s);
            QVERIFY(!child<QWidget>(&dialog, "Panel_podp1")->isVisible());
            QCOMPARE(child<QLabel>(&dialog, "DBText_cex")->text(), u"14"_s);
            QCOMPARE(child<LookupBox>(&dialog, "DBLookupComboboxEh_Izg")->currentText(), u"ИЦ"_s);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_god")->text(), u"2023"_s);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_nomer")->text(), u"7"_s);
            QCOMPARE(child<SuggestionBox>(&dialog, "DBComboBox_prich")->currentText(), u"Износ"_s);
            QCOMPARE(child<QLabel>(&dialog, "DBText_create_user")->text(), u"irk14"_s);
            QCOMPARE(child<QLabel>(&dialog, "DBText_create_data")->text(), u"20.11.2023 9:15:00"_s);
            // Role 1 of workshop 2 has two names; workshop 1's Иванов is not among them. Role 6's
            // name is plant-wide.
            QCOMPARE(entries(child<SuggestionBox>(&dialog, "DBComboBox_podp1")),
                     (QStringList{u"Орлов О.О."_s, u"Петров П.П."_s}));
            QCOMPARE(entries(child<SuggestionBox>(&dialog, "DBComboBox_podp4")),
                     QStringList{u"Смирнова С.С."_s});
            QCOMPARE(entries(child<SuggestionBox>(&dialog, "DBComboBox_podp6")),
                     QStringList{u"Сидоров С.С."_s});
            QCOMPARE(entries(child<SuggestionBox>(&dialog, "DBComboBox_prich")), QStringList{u"Износ"_s});

            auto* toggle = child<QPushButton>(&dialog, "BitBtn_razv");
            QCOMPARE(toggle->text(), u" подписи"_s);
            if (openings == 1)
                QVERIFY(dialog.grab().save(testOutputPath(u"header_editor.png"_s)));
            toggle->click();
            QVERIFY(child<QWidget>(&dialog, "Panel_podp1")->isVisible());
            if (openings == 1)
                QVERIFY(dialog.grab().save(testOutputPath(u"header_editor_signatures.png"_s)));
            toggle->click();
            QVERIFY(!child<QWidget>(&dialog, "Panel_podp1")->isVisible());
            toggle->click(); // left open: the next opening starts hidden all the same
        };
        p.app.modals.enqueue(look);
        p.pressEdit();
        // The first showing reads the header, the manufacturers, the seven signature lists of
        // workshop 2, then the reasons and the notes.
        QCOMPARE(p.app.log(),
                 (QStringList{header(4), manufacturers} + signatureLists(2) + QStringList{reasons, notes}));
        p.app.clearLog();
        p.app.modals.enqueue(look);
        p.pressEdit();
        // The manufacturer list stays open for the run.
        QCOMPARE(p.app.log(), (QStringList{header(4)} + signatureLists(2) + QStringList{reasons, notes}));
        QCOMPARE(openings, 2);
        // Neither opening pressed OK, so the reason is still the one the plant holds.
        QCOMPARE(p.reasonOf(4), u"Износ"_s);
    }

    void typedReasonIsSavedAndOfferedAtTheNextOpening()
    {
        // A plain user of workshop 1 on request 1, which is not approved and has no reason.
        Program p(user(1, false, false), 1);
        p.app.modals.enqueue([&](QDialog& dialog) {
            retype(child<SuggestionBox>(&dialog, "DBComboBox_prich")->lineEdit(), u"Поломка"_s);
            // Cleared inside the dialog so the log starts at OK.
            p.app.clearLog();
            child<QPushButton>(&dialog, "BitBtn1")->click();
            QCOMPARE(dialog.result(), int(QDialog::Accepted));
        });
        p.pressEdit();
        // One transaction: the UPDATE's WHERE carries the old reason (NULL), then the procedure
        // runs for request 1, then COMMIT.
        QCOMPARE(
            p.app.log().mid(0, 4),
            (QStringList{u"BEGIN TRANSACTION"_s,
                         u"UPDATE [Заявки_ИРК] SET [Причина]=? WHERE [КодЗаявки]=? AND [Причина] IS NULL"_s,
                         u"exec del_ЗаписиИРК_изСпец 1"_s, u"COMMIT"_s}));
        // The request list kept on the request, then the lines kept on the line.
        QCOMPARE(p.app.log().mid(4),
                 (QStringList{workshopRequests, lines(3), lines(1), lines(1), lines(1), lines(1)}));
        QCOMPARE(p.reasonOf(1), u"Поломка"_s);
        QCOMPARE(p.app.currentCode(), qint64(1));

        // The second opening reads the reasons again, so the typed one is offered next to "Износ".
        p.app.modals.enqueue([&](QDialog& dialog) {
            QCOMPARE(entries(child<SuggestionBox>(&dialog, "DBComboBox_prich")),
                     (QStringList{u"Износ"_s, u"Поломка"_s}));
        });
        p.pressEdit();
    }

    // "Отмена" and the title bar write nothing to the header; a line edited in the editor's grid was
    // saved by the line dataset when the row was left, and stays saved.
    void cancelWritesNothingButSavedLineEditsStay_data()
    {
        QTest::addColumn<bool>("titleBar");
        QTest::newRow("Отмена") << false;
        QTest::newRow("title bar") << true;
    }
    void cancelWritesNothingButSavedLineEditsStay()
    {
        QFETCH(bool, titleBar);
        Program p(user(1, false, false), 1);
        p.app.modals.enqueue([&](QDialog& dialog) {
            Dataset& shownLines = *child<DataGrid>(&dialog, "DBGridEh_za_sp")->dataset();
            shownLines.first();
            shownLines.setValue(u"КолЗаказ"_s, 9);
            shownLines.next(); // leaving the row saves it
            // The year is typed only after the line is saved; the cancel has to drop the year
            // alone.
            retype(child<DbLineEdit>(&dialog, "DBEdit_god"), u"2030"_s);
            p.app.clearLog();
            if (titleBar)
                dialog.close();
            else
                child<QPushButton>(&dialog, "BitBtn2")->click();
            // The cancel itself sends nothing.
            QCOMPARE(p.app.log(), QStringList());
        });
        p.pressEdit();
        QCOMPARE(p.app.db.value(u"SELECT Год FROM Заявки_ИРК WHERE КодЗаявки = 1"_s).toInt(), 2024);
        QCOMPARE(p.app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = 10"_s).toInt(), 9);
    }

    void refusesAYearOrNumberThatIsNoNumber_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("message");
        QTest::newRow("year") << u"DBEdit_god"_s << u"20x4"_s
                              << u"В поле «Год» должно быть целое число, а не «20x4»."_s;
        QTest::newRow("number") << u"DBEdit_nomer"_s << u"1.5"_s
                                << u"В поле «Номер Заявки» должно быть целое число, а не «1.5»."_s;
    }
    void refusesAYearOrNumberThatIsNoNumber()
    {
        QFETCH(QString, field);
        QFETCH(QString, text);
        QFETCH(QString, message);
        Program p(user(1, false, false), 1);
        p.app.modals.enqueue([&](QDialog& dialog) {
            // A note is typed too. It must survive the refusal on screen and still never reach the
            // database.
            retype(child<SuggestionBox>(&dialog, "DBComboBox_prim")->lineEdit(), u"Срочно"_s);
            // child() takes a C string, hence the conversion of the row's field name.
            auto* edit = child<DbLineEdit>(&dialog, field.toUtf8().constData());
            retype(edit, text);
            p.app.clearLog();
            child<QPushButton>(&dialog, "BitBtn1")->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(p.app.log(), QStringList());
            // The check refuses before anything is sent: one warning with an OK button.
            QCOMPARE(p.app.messages.shown(), (QList<Message>{{message, u"Предупреждение"_s, QMessageBox::Ok,
                                                              QMessageBox::Warning, QMessageBox::Ok}}));
            QCOMPARE(edit->text(), text);
            QCOMPARE(child<SuggestionBox>(&dialog, "DBComboBox_prim")->currentText(), u"Срочно"_s);
        });
        p.pressEdit();
        // The note stays NULL because the refused OK sent no statement.
        QVERIFY(p.app.db.value(u"SELECT ПримечаниеИРК FROM Заявки_ИРК WHERE КодЗаявки = 1"_s).isNull());
    }

    // A refused save, or a refused procedure after it, leaves the header as it was, shows the server's
    // text and keeps the editor open with what was typed; OK then saves once the database accepts.
    void refusedSaveOrProcedureLeavesTheHeaderAndKeepsTheTyping_data()
    {
        QTest::addColumn<QString>("trigger");
        QTest::addColumn<QString>("serverText");
        // Aborts any change of Причина, so the header's own UPDATE fails.
        QTest::newRow("save refused") << u"CREATE TRIGGER refuse BEFORE UPDATE OF Причина ON Заявки_ИРК "
                                         "BEGIN SELECT RAISE(ABORT, 'Причина не принята'); END"_s
                                      << u"Причина не принята"_s;
        // Aborts the procedure's update of the lines, after the header UPDATE in the same
        // transaction has succeeded.
        QTest::newRow("procedure refused")
            << u"CREATE TRIGGER refuse BEFORE UPDATE OF Зак_ИРК ON Заявки_ИРК_специф "
               "BEGIN SELECT RAISE(ABORT, 'Записи ИРК заблокированы'); END"_s
            << u"Записи ИРК заблокированы"_s;
    }
    void refusedSaveOrProcedureLeavesTheHeaderAndKeepsTheTyping()
    {
        QFETCH(QString, trigger);
        QFETCH(QString, serverText);
        Program p(user(1, false, false), 1);
        // The trigger is in place before the editor opens.
        p.app.db.exec(trigger);
        p.app.modals.enqueue([&](QDialog& dialog) {
            retype(child<SuggestionBox>(&dialog, "DBComboBox_prich")->lineEdit(), u"Поломка"_s);
            retype(child<DbLineEdit>(&dialog, "DBEdit_nomer"), u"11"_s);
            child<QPushButton>(&dialog, "BitBtn1")->click();
            QVERIFY(dialog.isVisible());
            QCOMPARE(p.app.messages.shown().size(), 1);
            QCOMPARE(p.app.messages.shown().first().icon, QMessageBox::Critical);
            QVERIFY2(p.app.messages.shown().first().text.contains(serverText),
                     qPrintable(p.app.messages.shown().first().text));
            // Either failure rolls back the whole transaction, so request 1 keeps a NULL reason
            // and number 1.
            QVERIFY(p.app.log().contains(u"ROLLBACK"_s));
            QCOMPARE(p.app.db.rows(u"SELECT Причина, НомерЗаявки FROM Заявки_ИРК WHERE КодЗаявки = 1"_s),
                     QStringList{u"NULL|1"_s});
            QCOMPARE(child<SuggestionBox>(&dialog, "DBComboBox_prich")->currentText(), u"Поломка"_s);
            QCOMPARE(child<DbLineEdit>(&dialog, "DBEdit_nomer")->text(), u"11"_s);

            // With the trigger gone, the same typing saves on the second OK and the editor closes.
            p.app.db.exec(u"DROP TRIGGER refuse"_s);
            child<QPushButton>(&dialog, "BitBtn1")->click();
            QVERIFY(!dialog.isVisible());
        });
        p.pressEdit();
        QCOMPARE(p.app.db.rows(u"SELECT Причина, НомерЗаявки FROM Заявки_ИРК WHERE КодЗаявки = 1"_s),
                 QStringList{u"Поломка|11"_s});
    }

    // The editor's lines grid keeps the lines grid's key rule: Enter in a cell's editor writes the
    // value and saves the line at once.
    void enterInTheLinesGridSavesTheLine()
    {
        Program p(user(1, false, false), 1);
        p.app.modals.enqueue([&](QDialog& dialog) {
            // The window must be shown and active, or the cell editor would not take focus.
            dialog.activateWindow();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            auto* grid = child<DataGrid>(&dialog, "DBGridEh_za_sp");
            Dataset& shownLines = *grid->dataset();
            const QModelIndex cell = grid->model()->index(0, shownLines.fieldIndex(u"КолЗаказ"_s));
            grid->setFocus();
            grid->setCurrentIndex(cell);
            grid->edit(cell);
            // The cell editor that edit() opened holds focus; the key clicks go to it.
            QWidget* editor = QApplication::focusWidget();
            QVERIFY(editor && editor != grid);
            // Ctrl+A selects the old value, so the typed 8 replaces it.
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(editor, u"8"_s);
            QTest::keyClick(editor, Qt::Key_Return);
            // Browse means Return already posted the line before the editor is cancelled.
            QCOMPARE(shownLines.state(), Dataset::State::Browse);
            child<QPushButton>(&dialog, "BitBtn2")->click();
        });
        p.pressEdit();
        // The cancel writes no header, but the line posted by Return stays at 8.
        QCOMPARE(p.app.db.value(u"SELECT КолЗаказ FROM Заявки_ИРК_специф WHERE ID = 10"_s).toInt(), 8);
    }

    // The line toolbar runs the request tab's line commands and opens the tooling search; what they
    // change shows at once in the editor's grid, which is the request tab's line dataset.
    void lineToolbarReachesTheLineCommandsAndTheSearch()
    {
        Program p(user(1, false, true), 1);
        p.app.modals.enqueue([&](QDialog& dialog) {
            DataGrid* grid = child<DataGrid>(&dialog, "DBGridEh_za_sp");
            // The same dataset object, so changes made through the tab's commands show in this
            // grid.
            QCOMPARE(grid->dataset(), &p.app.gl->TabSheet_za()->ADODataSet_za_sp);
            QCOMPARE(grid->model()->rowCount(), 3);
            grid->dataset()->locate(u"ID"_s, 11);

            // Each nested modal or answer is queued before the click that raises it.
            p.app.modals.enqueue(
                [](QDialog& editor) { QCOMPARE(editor.windowTitle(), u"Редактирование позиции Заявки"_s); });
            child<QToolButton>(&dialog, "ToolButton5")->click();

            p.app.messages.enqueueAnswer(QMessageBox::Yes);
            child<QToolButton>(&dialog, "ToolButton_del_sp")->click();
            QCOMPARE(p.app.messages.texts().value(0), u"Удалить запись?"_s);
            // Three lines before the delete, two after.
            QCOMPARE(grid->model()->rowCount(), 2);

            p.app.modals.enqueue(
                [](QDialog& search) { QCOMPARE(search.windowTitle(), u"Поиск оснастки"_s); });
            child<QToolButton>(&dialog, "ToolButton2")->click();

            p.app.clearLog();
            child<QToolButton>(&dialog, "ToolButton_Ref_sp")->click();
            // The refresh reads request 1's lines twice.
            QCOMPARE(p.app.log(), (QStringList{lines(1), lines(1)}));
            QCOMPARE(child<QToolButton>(&dialog, "ToolButton5")->toolTip(), u"Редактировать"_s);
        });
        p.pressEdit();
        // The modal runner saw the three dialogs in the order they opened.
        QCOMPARE(p.app.modals.titles(),
                 (QStringList{u"Редактирование заявки"_s, u"Редактирование позиции Заявки"_s,
                              u"Поиск оснастки"_s}));
        // The deleted line is gone from the database too.
        QCOMPARE(p.app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК_специф WHERE ID = 11"_s).toInt(), 0);
    }
};

QTEST_MAIN(tst_headereditor)
#include "tst_headereditor.moc"
