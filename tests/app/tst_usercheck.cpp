// The user check: who gets in, what Tek_polz holds, and the developer flag.

#include "common/scripted.h"
#include "session/unit1.h"
#include "common/testdatabase.h"
#include "db/dberror.h"
#include "ui/messages.h"

#include <QTest>

class TestUserCheck : public QObject
{
    Q_OBJECT

private:
    TestDatabase db{TestDatabase::Content::Demo, QStringLiteral("tester")};
    ScriptedMessages messages;

    bool check(const QString& login, bool nameOk = true)
    {
        messages.clear();
        db.connection().clearStatementLog();
        UserCheckEnvironment environment;
        environment.loginName = [&](bool* ok) {
            *ok = nameOk;
            return login;
        };
        // The check's own connection: a second one on the same file, as start-up opens it.
        environment.openPrivateConnection = [&] { return Connection::openEmbedded(db.path(), nullptr); };
        environment.developerLogin = QStringLiteral("developer");
        environment.messages = &messages;
        return prov_polz(environment);
    }

private Q_SLOTS:
    void admitsRegisteredUsers_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<int>("workshop");
        QTest::addColumn<QString>("workshopName");
        QTest::addColumn<QString>("flags"); // ИРК ОПП Адм
        QTest::newRow("administrator")
            << QStringLiteral("tester") << 1 << QStringLiteral("12") << QStringLiteral("001");
        QTest::newRow("tool crib") << QStringLiteral("irk12") << 1 << QStringLiteral("12")
                                   << QStringLiteral("100");
        QTest::newRow("planner without workshop")
            << QStringLiteral("opp") << 0 << QString() << QStringLiteral("010");
        QTest::newRow("crib and planner")
            << QStringLiteral("irk_opp") << 2 << QStringLiteral("14") << QStringLiteral("110");
        QTest::newRow("no role") << QStringLiteral("master21") << 3 << QStringLiteral("21")
                                 << QStringLiteral("000");
        QTest::newRow("apostrophe in the login")
            << QStringLiteral("o'connor") << 1 << QStringLiteral("12") << QStringLiteral("000");
    }
    void admitsRegisteredUsers()
    {
        QFETCH(QString, login);
        QFETCH(int, workshop);
        QFETCH(QString, workshopName);
        QFETCH(QString, flags);
        QVERIFY(check(login));
        QVERIFY(messages.shown().isEmpty());
        const TTek_polz& user = Tek_polz();
        QCOMPARE(user.login, login);
        QCOMPARE(user.КодЦеха, workshop);
        QCOMPARE(user.Цех, workshopName);
        QCOMPARE(QString::fromLatin1("%1%2%3")
                     .arg(int(user.Призн_ИРК))
                     .arg(int(user.Призн_ОПП))
                     .arg(int(user.Призн_Адм)),
                 flags);
        QVERIFY(user.id_login > 0);
        QVERIFY(!user.test);
    }

    void sendsTheStatementWithTheLoginQuoted()
    {
        QVERIFY(check(QStringLiteral("o'connor")));
        QCOMPARE(userCheckStatement(QStringLiteral("o'connor")),
                 QStringLiteral(
                     "SELECT dbo.Пользователи_Деф.*, dbo.Таблица_Цеха.Цех FROM  dbo.Пользователи_Деф LEFT "
                     "OUTER JOIN                dbo.Таблица_Цеха ON dbo.Пользователи_Деф.Код_Цеха = "
                     "dbo.Таблица_Цеха.Код_Цеха WHERE (dbo.Пользователи_Деф.login = 'o''connor')"));
    }

    void refusesUnregisteredUsers_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("nameOk");
        QTest::newRow("not in the table") << QStringLiteral("stranger") << true;
        QTest::newRow("developer not registered") << QStringLiteral("DEVELOPER") << true;
        QTest::newRow("name the system cannot give") << QString() << false;
    }
    void refusesUnregisteredUsers()
    {
        QFETCH(QString, login);
        QFETCH(bool, nameOk);
        QVERIFY(!check(login, nameOk));
        QCOMPARE(messages.shown().size(), 1);
        const Message shown = messages.shown().first();
        QCOMPARE(shown.text,
                 QStringLiteral("Пользователь ") + login + QStringLiteral(" не зарегистрирован!"));
        QCOMPARE(shown.title, QStringLiteral("Ошибка"));
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void comparesTheDeveloperLoginIgnoringLatinCaseOnly_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("developer");
        QTest::newRow("same") << QStringLiteral("developer") << true;
        QTest::newRow("capitals") << QStringLiteral("DeVeLoPeR") << true;
        QTest::newRow("one letter more") << QStringLiteral("developers") << false;
        QTest::newRow("cyrillic lookalike e") << QStringLiteral("dеveloper") << false;
    }
    void comparesTheDeveloperLoginIgnoringLatinCaseOnly()
    {
        QFETCH(QString, login);
        QFETCH(bool, developer);
        QCOMPARE(isDeveloperLogin(login, QStringLiteral("developer")), developer);
        QCOMPARE(isDeveloperLogin(QStringLiteral("ИВАНОВ"), QStringLiteral("иванов")), false);
    }

    void setsTheDeveloperFlagForARegisteredDeveloper()
    {
        db.exec(QStringLiteral(
            "INSERT INTO Пользователи_Деф (login, ФИО, Код_Цеха, Призн_ИРК, Призн_ОПП, Призн_Адм) "
            "VALUES ('developer', 'Разработчик', NULL, 0, 0, 0)"));
        QVERIFY(check(QStringLiteral("DEVELOPER")));
        QVERIFY(Tek_polz().test);
        QCOMPARE(Tek_polz().КодЦеха, 0);
        QVERIFY(Tek_polz().Цех.isEmpty());
    }

    void letsADatabaseErrorEndStartUp()
    {
        UserCheckEnvironment environment;
        environment.loginName = [](bool* ok) {
            *ok = true;
            return QStringLiteral("tester");
        };
        environment.openPrivateConnection = []() -> std::unique_ptr<Connection> {
            throw DbError(QStringLiteral("Login failed for user 'PLANT\\tester'."));
        };
        environment.messages = &messages;
        QVERIFY_THROWS_EXCEPTION(DbError, prov_polz(environment));
    }
};

QTEST_MAIN(TestUserCheck)
#include "tst_usercheck.moc"
