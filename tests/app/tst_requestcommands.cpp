// Approval and withdrawal, creation through the manufacturer picker, and deletion of requests.

#include "app_fixture.h"
#include "common/widgets.h"

#include "reference/form_izg.h"
#include "requests/approval.h"
#include "requests/requestcommands.h"
#include "requests/requeststab.h"
#include "ui/datagrid.h"

#include <QPushButton>
#include <QTest>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace {

// The exact text the request list is re-read with; log entries are compared to it character for
// character, so the double space after FROM and the sort order must match what the tab sends.
const QString allRequests = u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s;
// Builds the exact lines query for one request. For example, lines(57) gives "... WHERE (КодЗаявки
// =57) ORDER BY Ном_пп", with no space after the equals sign.
QString lines(qint64 code)
{
    return u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =%1) ORDER BY Ном_пп"_s.arg(code);
}

} // namespace

// Each test builds its own AppFixture, so no database or log state carries over. Answers to
// message boxes and handlers for modal dialogs are queued before the click that opens them,
// because the click returns only after those windows close.
class tst_requestcommands : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void approvesAndWithdrawsInOneTransactionEach()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        RequestsTab& tab = *app.gl->TabSheet_za();
        // Clearing the log after choosing request 57 leaves only the statements the button itself
        // sends.
        app.selectRequest(57);
        app.clearLog();
        app.messages.enqueueAnswer(QMessageBox::Yes);
        child<QPushButton>(&tab, "BitBtn_utv")->click();
        // The confirmation defaults to No, so only the queued Yes lets the approval go ahead.
        QCOMPARE(app.messages.shown().value(0),
                 (Message{u"Утвердить Заявку?"_s, QString(), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Information, QMessageBox::No}));
        // Approval sends the flag update before the procedure call, and both sit inside one
        // transaction.
        QCOMPARE(app.log().mid(0, 4),
                 (QStringList{u"BEGIN TRANSACTION"_s,
                              u"update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=1 WHERE КодЗаявки = 57"_s,
                              u"exec add_ЗаписиИРК_изСпец 57"_s, u"COMMIT"_s}));
        // The refresh: the list keeping the request, the lines keeping the line, the step.
        QCOMPARE(app.log().mid(4), (QStringList{allRequests, lines(56), lines(57), lines(57), lines(57),
                                                lines(57), lines(57)}));
        // MIN(Зак_ИРК) = 1 shows that no line of 57 was left at 0. With no lines MIN would be NULL
        // and read as 0, so the check also proves the request has lines.
        QCOMPARE(app.db.value(u"SELECT ЗаявкаУтвЦехом FROM Заявки_ИРК WHERE КодЗаявки = 57"_s).toInt(), 1);
        QCOMPARE(app.db.value(u"SELECT MIN(Зак_ИРК) FROM Заявки_ИРК_специф WHERE КодЗаявки = 57"_s).toInt(),
                 1);
        // After the refresh the tab is still on 57, and the same button now offers to remove the
        // mark.
        QCOMPARE(app.currentCode(), qint64(57));
        QCOMPARE(child<QPushButton>(&tab, "BitBtn_utv")->text(), u"Снять отметку"_s);

        // An approved request refuses the commands that change it.
        app.messages.clear();
        // prov_utv returns true for the approved request and shows the Ok-only warning.
        QVERIFY(app.gl->TabSheet_za()->prov_utv());
        QCOMPARE(app.messages.shown().value(0),
                 (Message{u"Заявка уже утверждена в цехе!\rИзменение невозможно!\rСначала нужно снять "
                          "отметку об утверждении."_s,
                          u"Предупреждение"_s, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok}));

        // Both the shown messages and the log are cleared so the checks below see only the
        // withdrawal.
        app.messages.clear();
        app.clearLog();
        app.messages.enqueueAnswer(QMessageBox::Yes);
        child<QPushButton>(&tab, "BitBtn_utv")->click();
        QCOMPARE(app.messages.texts(), QStringList{u"Снять отметку об утверждении?"_s});
        // Withdrawal reverses the order: the procedure call comes first, then the flag update to
        // 0. This update's text has "=57" with no space, unlike the approval's "= 57".
        QCOMPARE(
            app.log().mid(0, 4),
            (QStringList{u"BEGIN TRANSACTION"_s, u"exec del_ЗаписиИРК_изСпец 57"_s,
                         u"update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=0 WHERE КодЗаявки =57"_s, u"COMMIT"_s}));
        // MAX(Зак_ИРК) = 0 means every line of 57 is back at 0.
        QCOMPARE(app.db.value(u"SELECT ЗаявкаУтвЦехом FROM Заявки_ИРК WHERE КодЗаявки = 57"_s).toInt(), 0);
        QCOMPARE(app.db.value(u"SELECT MAX(Зак_ИРК) FROM Заявки_ИРК_специф WHERE КодЗаявки = 57"_s).toInt(),
                 0);
        QVERIFY(!app.gl->TabSheet_za()->prov_utv());
        QCOMPARE(child<QPushButton>(&tab, "BitBtn_utv")->text(), u"Утвердить заявку"_s);
    }

    // No request is chosen and the answer is No. Exactly one message and an empty log show that
    // the question comes before any statement.
    void answeringNoSendsNothing()
    {
        AppFixture app;
        app.start(AppFixture::plain21());
        app.clearLog();
        app.messages.enqueueAnswer(QMessageBox::No);
        child<QPushButton>(app.gl->TabSheet_za(), "BitBtn_utv")->click();
        QCOMPARE(app.messages.shown().size(), 1);
        QVERIFY(app.log().isEmpty());
    }

    void aRefusedSecondStatementLeavesTheRequestAsItWas()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.selectRequest(57);
        // The trigger aborts the procedure's change to the lines after the flag update has already
        // run, so only the rollback can leave the flag at 0 below.
        app.db.exec(u"CREATE TRIGGER refuse BEFORE UPDATE OF Зак_ИРК ON Заявки_ИРК_специф "
                    "BEGIN SELECT RAISE(ABORT, 'Склад ИРК закрыт на учёт'); END"_s);
        app.clearLog();
        app.messages.enqueueAnswer(QMessageBox::Yes);
        child<QPushButton>(app.gl->TabSheet_za(), "BitBtn_utv")->click();
        // Two messages appear: the confirmation, then the database's own error text with a
        // Critical icon.
        QCOMPARE(app.messages.shown().size(), 2);
        QCOMPARE(app.messages.shown().last().text, u"Склад ИРК закрыт на учёт"_s);
        QCOMPARE(app.messages.shown().last().icon, QMessageBox::Critical);
        QCOMPARE(app.log().last(), u"ROLLBACK"_s);
        QCOMPARE(app.db.value(u"SELECT ЗаявкаУтвЦехом FROM Заявки_ИРК WHERE КодЗаявки = 57"_s).toInt(), 0);
        // The tab does not see the request as approved either, and the current row stays on 57.
        QVERIFY(!app.gl->TabSheet_za()->currentRequestApproved());
        QCOMPARE(app.currentCode(), qint64(57));
    }

    // Here the current code is 0, yet the command still runs with it; mid(1, 2) skips BEGIN
    // TRANSACTION.
    void approvesEvenAnEmptyListWithCodeZero()
    {
        AppFixture app;
        app.start(AppFixture::nobody());
        app.clearLog();
        app.messages.enqueueAnswer(QMessageBox::Yes);
        child<QPushButton>(app.gl->TabSheet_za(), "BitBtn_utv")->click();
        QCOMPARE(app.log().mid(1, 2),
                 (QStringList{u"update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=1 WHERE КодЗаявки = 0"_s,
                              u"exec add_ЗаписиИРК_изСпец 0"_s}));
    }

    void createsARequestForThePickedManufacturer()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        const int before = app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК"_s).toInt();
        // Runs when the picker opens. It checks the title, moves the picker's grid to the row with
        // Код_Цеха_Изг 3 and presses Return on that grid to pick the row.
        app.modals.enqueue([](QDialog& dialog) {
            auto& picker = static_cast<TForm_Izg&>(dialog);
            QCOMPARE(picker.windowTitle(), u"Выберите Изготовителя"_s);
            QVERIFY(child<DataGrid>(&picker, "DBGridEh_Izg")->dataset()->locate(u"Код_Цеха_Изг"_s, 3));
            QTest::keyClick(child<DataGrid>(&picker, "DBGridEh_Izg"), Qt::Key_Return);
        });
        app.clearLog();
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        // The picked row's 3 reaches the procedure as @КодИзготовителя.
        QVERIFY(app.log().contains(u"exec dbo.add_Заявку @Код_Цеха=1, @КодИзготовителя=3"_s));
        QCOMPARE(app.messages.shown().size(), 1);
        QCOMPARE(app.messages.shown().first(), (Message{u"Заявка создана!"_s, QString(), QMessageBox::Ok,
                                                        QMessageBox::Information, QMessageBox::Ok}));
        // The new request is taken as the one with the largest code. The tab must land on it with
        // an empty lines set, and its lines query must be the last thing logged.
        const qint64 created = app.db.value(u"SELECT MAX(КодЗаявки) FROM Заявки_ИРК"_s).toLongLong();
        QCOMPARE(app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК"_s).toInt(), before + 1);
        QCOMPARE(app.currentCode(), created);
        QCOMPARE(app.gl->TabSheet_za()->MemTableEh_za.text(u"Цех_Изг"_s), u"ЦМО"_s);
        QVERIFY(app.gl->TabSheet_za()->ADODataSet_za_sp.isEmpty());
        QCOMPARE(app.log().last(), lines(created));
    }

    void createsWithoutManufacturerOnlyAfterTheQuestion_data()
    {
        QTest::addColumn<bool>("yes");
        QTest::newRow("yes") << true;
        QTest::newRow("no") << false;
    }
    // The picker is closed with BitBtn2 instead of a row, so the question (default No) decides.
    // The count rises and the call with @КодИзготовителя=0 appears only for Yes.
    void createsWithoutManufacturerOnlyAfterTheQuestion()
    {
        QFETCH(bool, yes);
        AppFixture app;
        app.start(AppFixture::plain21());
        const int before = app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК"_s).toInt();
        app.modals.enqueue([](QDialog& dialog) { child<QPushButton>(&dialog, "BitBtn2")->click(); });
        app.messages.enqueueAnswer(yes ? QMessageBox::Yes : QMessageBox::No);
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        QCOMPARE(app.messages.shown().first(),
                 (Message{u"Создать заявку?"_s, QString(), QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Information, QMessageBox::No}));
        QCOMPARE(app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК"_s).toInt(), before + (yes ? 1 : 0));
        QCOMPARE(app.log().contains(u"exec dbo.add_Заявку @Код_Цеха=3, @КодИзготовителя=0"_s), yes);
    }

    void deletesAfterTheQuestionAndShowsTheRequestAbove()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.selectRequest(57);
        // Row 0, column 0 is read as the code of the request above 57, so this test relies on 57
        // standing in the second row.
        const qint64 above = app.gl->TabSheet_za()->MemTableEh_za.valueAt(0, 0).toLongLong();
        app.clearLog();
        app.messages.enqueueAnswer(QMessageBox::Yes);
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton_del_za")->click();
        // The delete question uses a Critical icon and defaults to Yes, unlike the approval
        // question.
        QCOMPARE(app.messages.shown().first(),
                 (Message{u"Удалить заявку?"_s, u"Удаление"_s, QMessageBox::Yes | QMessageBox::No,
                          QMessageBox::Critical, QMessageBox::Yes}));
        // The tab first steps back to the row above, which reads its lines. It then deletes,
        // re-reads the list and reads that row's lines again.
        QCOMPARE(app.log(), (QStringList{lines(above), u"delete from dbo.Заявки_ИРК where КодЗаявки=57"_s,
                                         allRequests, lines(above)}));
        QCOMPARE(app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК WHERE КодЗаявки = 57"_s).toInt(), 0);
        QCOMPARE(app.currentCode(), above);
    }

    // Request 58 is refused without any message, and 46, being approved, with the usual warning.
    void refusesToDeleteProtectedOrApprovedRequests_data()
    {
        QTest::addColumn<qint64>("request");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("no_del, says nothing") << qint64(58) << QStringList();
        QTest::newRow("approved") << qint64(46)
                                  << QStringList{u"Заявка уже утверждена в цехе!\rИзменение невозможно!\r"
                                                 "Сначала нужно снять отметку об утверждении."_s};
    }
    void refusesToDeleteProtectedOrApprovedRequests()
    {
        QFETCH(qint64, request);
        QFETCH(QStringList, messages);
        AppFixture app;
        app.start(AppFixture::admin());
        app.selectRequest(request);
        app.clearLog();
        // No answer is queued, so if either refusal still asked the question, texts() would not
        // match.
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton_del_za")->click();
        QCOMPARE(app.messages.texts(), messages);
        QVERIFY(app.log().isEmpty());
        // The ? is bound to the row's request, which must still exist.
        QCOMPARE(app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК WHERE КодЗаявки = ?"_s, {request}).toInt(),
                 1);
    }

    // The first request has no row above, so after the delete the list stays on row 1; recNo
    // counts from 1.
    void deletingTheFirstRequestLeavesTheFirstRowCurrent()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        const qint64 first = app.currentCode();
        app.messages.enqueueAnswer(QMessageBox::Yes);
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton_del_za")->click();
        QCOMPARE(app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК WHERE КодЗаявки = ?"_s, {first}).toInt(), 0);
        QCOMPARE(app.gl->TabSheet_za()->MemTableEh_za.recNo(), 1);
    }

    void answeringNoDeletesNothing()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        app.selectRequest(57);
        app.clearLog();
        // The log stays empty, so the step back to the row above happens only after a Yes.
        app.messages.enqueueAnswer(QMessageBox::No);
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton_del_za")->click();
        QVERIFY(app.log().isEmpty());
        QCOMPARE(app.currentCode(), qint64(57));
    }

    void aRefusedCreationOrDeletionShowsTheServersTextAndRefreshesNothing()
    {
        AppFixture app;
        app.start(AppFixture::admin());
        // The triggers refuse every insert and every delete on Заявки_ИРК, each with its own text.
        app.db.exec(u"CREATE TRIGGER no_insert BEFORE INSERT ON Заявки_ИРК "
                    "BEGIN SELECT RAISE(ABORT, 'Создание заявок запрещено'); END;"
                    "CREATE TRIGGER no_delete BEFORE DELETE ON Заявки_ИРК "
                    "BEGIN SELECT RAISE(ABORT, 'Удаление заявок запрещено'); END"_s);
        app.selectRequest(57);
        // accept() closes the picker without moving its grid; the insert is refused either way.
        app.modals.enqueue([](QDialog& dialog) { static_cast<TForm_Izg&>(dialog).accept(); });
        app.clearLog();
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton1")->click();
        QCOMPARE(app.messages.texts(), QStringList{u"Создание заявок запрещено"_s});
        // After a refused creation the list is not re-read, and the tab stays on 57.
        QVERIFY(!app.log().contains(allRequests));
        QCOMPARE(app.currentCode(), qint64(57));

        app.messages.clear();
        app.messages.enqueueAnswer(QMessageBox::Yes);
        // Read before the click, because the tab steps back to this row before the delete fails.
        const qint64 above = app.gl->TabSheet_za()->MemTableEh_za.valueAt(0, 0).toLongLong();
        child<QToolButton>(app.gl->TabSheet_za(), "ToolButton_del_za")->click();
        QCOMPARE(app.messages.texts(), (QStringList{u"Удалить заявку?"_s, u"Удаление заявок запрещено"_s}));
        // The list stays one row back from the request, not re-read.
        QCOMPARE(app.currentCode(), above);
        QCOMPARE(app.db.value(u"SELECT COUNT(*) FROM Заявки_ИРК WHERE КодЗаявки = 57"_s).toInt(), 1);
    }
};

// QTEST_MAIN supplies main(), which runs every private slot. The .moc include is needed because
// the Q_OBJECT class is declared in this .cpp.
QTEST_MAIN(tst_requestcommands)
#include "tst_requestcommands.moc"
