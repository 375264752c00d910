// Start-up from the user check to the event loop, and its ends when the user or the database fail.

#include "app/form_gl.h"
#include "app/startup.h"
#include "common/scripted.h"
#include "common/testdatabase.h"
#include "common/widgets.h"
#include "db/dberror.h"
#include "embedded/embeddeddatabase.h"
#include "requests/form_za_sp_r.h"
#include "ui/messages.h"
#include "ui/services.h"

#include <QApplication>
#include <QTest>

using namespace Qt::StringLiterals;

// Each slot builds a fresh environment from the same test database and the same recorded messages.
class tst_startup : public QObject
{
    Q_OBJECT

private:
    TestDatabase db{TestDatabase::Content::Demo, u"tester"_s};
    ScriptedMessages messages;

    // The login callback reports success and returns the given login. Both connections open the
    // test database file with the procedures for the login they are passed, and each slot sets the
    // event loop itself.
    StartupEnvironment environment(const QString& login)
    {
        StartupEnvironment e;
        e.loginName = [login](bool* ok) {
            *ok = true;
            return login;
        };
        e.openUserCheckConnection = [this](const QString& login) {
            return Connection::openEmbedded(db.path(), embedded::procedures(login));
        };
        e.openMainConnection = [this](const QString& login) {
            return Connection::openEmbedded(db.path(), embedded::procedures(login));
        };
        e.developerLogin = u"developer"_s;
        return e;
    }

private Q_SLOTS:
    void createsTheWindowsInOrderAndRunsTheLoop()
    {
        ScopedServices services({&messages, nullptr});
        StartupEnvironment e = environment(u"irk12"_s);
        bool checked = false;
        // `runProgram` hands the main window to this callback and returns its result. Returning 7
        // shows that the value is passed straight through.
        e.eventLoop = [&](TForm_GL& window) {
            window.show();
            // The line editor exists, hidden, set up for a workshop user without the purchasing panel.
            auto* editor = window.findChild<TForm_za_sp_R*>();
            checked = editor && !editor->isVisible() &&
                      !child<QWidget>(editor, "Panel_R_za_sp")->isVisibleTo(editor) &&
                      window.windowTitle() == u"Дефицит";
            return 7;
        };
        QCOMPARE(runProgram(e), 7);
        QVERIFY(checked);
        QVERIFY(messages.shown().isEmpty());
    }

    void endsWithStatusZeroForAnUnregisteredUser()
    {
        ScopedServices services({&messages, nullptr});
        messages.clear();
        StartupEnvironment e = environment(u"stranger"_s);
        e.eventLoop = [](TForm_GL&) -> int {
            // `QFAIL` returns from the function it is written in, so it sits in a void lambda that
            // the int-returning callback can call.
            [] { QFAIL("no window may open"); }();
            return 5;
        };
        // An unregistered login ends with status 0 and shows only the "not registered" message.
        QCOMPARE(runProgram(e), 0);
        QCOMPARE(messages.texts(), QStringList{u"Пользователь stranger не зарегистрирован!"_s});
    }

    void endsWithAnErrorWhenTheDatabaseCannotBeReached_data()
    {
        QTest::addColumn<bool>("atUserCheck");
        QTest::newRow("user check") << true;
        QTest::newRow("main connection") << false;
    }
    void endsWithAnErrorWhenTheDatabaseCannotBeReached()
    {
        QFETCH(bool, atUserCheck);
        ScopedServices services({&messages, nullptr});
        messages.clear();
        StartupEnvironment e = environment(u"tester"_s);
        // Throwing `DbError` from either opener must end start-up with status 1 and one critical
        // message, before any window reaches the loop.
        const auto unreachable = []() -> std::unique_ptr<Connection> {
            throw DbError(u"[Microsoft][ODBC Driver 17 for SQL Server]Named Pipes Provider: Could not "
                          "open a connection to SQL Server [53]."_s);
        };
        if (atUserCheck)
            e.openUserCheckConnection = [&](const QString&) { return unreachable(); };
        else
            e.openMainConnection = [&](const QString&) { return unreachable(); };
        bool windowOpened = false;
        e.eventLoop = [&](TForm_GL&) {
            windowOpened = true;
            return 0;
        };
        QCOMPARE(runProgram(e), 1);
        QVERIFY(!windowOpened);
        QCOMPARE(messages.shown().size(), 1);
        QVERIFY(messages.shown().first().text.contains(u"Could not open a connection"_s));
        QCOMPARE(messages.shown().first().icon, QMessageBox::Critical);
    }
};

QTEST_MAIN(tst_startup)
#include "tst_startup.moc"
