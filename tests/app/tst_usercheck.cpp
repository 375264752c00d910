// The user check: who gets in, what Tek_polz holds, and the developer flag.

#include "common/scripted.h"
#include "common/testdatabase.h"
#include "db/dberror.h"
#include "session/unit1.h"
#include "ui/messages.h"

#include <QTest>

using namespace Qt::StringLiterals;

class tst_usercheck : public QObject
{
    Q_OBJECT

private:
    TestDatabase db{TestDatabase::Content::Demo, u"tester"_s};
    ScriptedMessages messages;

    // Clears the messages and the statement log so that each check sees only its own output.
    // `nameOk` is what the login callback reports through `ok`. Returns what `prov_polz` returns.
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
        environment.developerLogin = u"developer"_s;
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
        // For example "110" for irk_opp means crib and planning without the administrator flag.
        QTest::newRow("administrator") << u"tester"_s << 1 << u"12"_s << u"001"_s;
        QTest::newRow("tool crib") << u"irk12"_s << 1 << u"12"_s << u"100"_s;
        QTest::newRow("planner without workshop") << u"opp"_s << 0 << QString() << u"010"_s;
        QTest::newRow("crib and planner") << u"irk_opp"_s << 2 << u"14"_s << u"110"_s;
        QTest::newRow("no role") << u"master21"_s << 3 << u"21"_s << u"000"_s;
        // A login containing an apostrophe must still find its row.
        QTest::newRow("apostrophe in the login") << u"o'connor"_s << 1 << u"12"_s << u"000"_s;
    }
    void admitsRegisteredUsers()
    {
        QFETCH(QString, login);
        QFETCH(int, workshop);
        QFETCH(QString, workshopName);
        QFETCH(QString, flags);
        QVERIFY(check(login));
        QVERIFY(messages.shown().isEmpty());
        // `prov_polz` leaves the signed-in user in `Tek_polz()`, which is read here.
        const TTek_polz& user = Tek_polz();
        QCOMPARE(user.login, login);
        QCOMPARE(user.КодЦеха, workshop);
        QCOMPARE(user.Цех, workshopName);
        // Builds the three flags as digits in the same order as the data column, so one string
        // compares all three.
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
        QVERIFY(check(u"o'connor"_s));
        // The apostrophe is doubled inside the SQL literal, o'connor becoming 'o''connor'. The
        // spacing of the statement is compared exactly.
        QCOMPARE(userCheckStatement(u"o'connor"_s),
                 u"SELECT dbo.Пользователи_Деф.*, dbo.Таблица_Цеха.Цех FROM  dbo.Пользователи_Деф LEFT "
                 "OUTER JOIN                dbo.Таблица_Цеха ON dbo.Пользователи_Деф.Код_Цеха = "
                 "dbo.Таблица_Цеха.Код_Цеха WHERE (dbo.Пользователи_Деф.login = 'o''connor')"_s);
    }

    void refusesUnregisteredUsers_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("nameOk");
        QTest::newRow("not in the table") << u"stranger"_s << true;
        // A login matching the developer name is still refused when it is not in the user table.
        QTest::newRow("developer not registered") << u"DEVELOPER"_s << true;
        // When the system cannot give a name, the login is empty and the message reads with
        // nothing between the two words.
        QTest::newRow("name the system cannot give") << QString() << false;
    }
    void refusesUnregisteredUsers()
    {
        QFETCH(QString, login);
        QFETCH(bool, nameOk);
        QVERIFY(!check(login, nameOk));
        QCOMPARE(messages.shown().size(), 1);
        const Message shown = messages.shown().first();
        QCOMPARE(shown.text, u"Пользователь "_s + login + u" не зарегистрирован!"_s);
        QCOMPARE(shown.title, u"Ошибка"_s);
        QCOMPARE(shown.icon, QMessageBox::Critical);
        QCOMPARE(shown.buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    }

    void comparesTheDeveloperLoginIgnoringLatinCaseOnly_data()
    {
        QTest::addColumn<QString>("login");
        QTest::addColumn<bool>("developer");
        QTest::newRow("same") << u"developer"_s << true;
        QTest::newRow("capitals") << u"DeVeLoPeR"_s << true;
        QTest::newRow("one letter more") << u"developers"_s << false;
        // The second letter is the Cyrillic е, so the login does not match.
        QTest::newRow("cyrillic lookalike e") << u"dеveloper"_s << false;
    }
    void comparesTheDeveloperLoginIgnoringLatinCaseOnly()
    {
        QFETCH(QString, login);
        QFETCH(bool, developer);
        QCOMPARE(isDeveloperLogin(login, u"developer"_s), developer);
        // Case is ignored only for Latin letters: Cyrillic capitals and lower case compare as
        // different.
        QCOMPARE(isDeveloperLogin(u"ИВАНОВ"_s, u"иванов"_s), false);
    }

    void setsTheDeveloperFlagForARegisteredDeveloper()
    {
        // A registered developer with a NULL workshop gets the `test` flag, workshop code 0 and an
        // empty workshop name, and the login matches despite its capitals.
        db.exec(u"INSERT INTO Пользователи_Деф (login, ФИО, Код_Цеха, Призн_ИРК, Призн_ОПП, Призн_Адм) "
                "VALUES ('developer', 'Разработчик', NULL, 0, 0, 0)"_s);
        QVERIFY(check(u"DEVELOPER"_s));
        QVERIFY(Tek_polz().test);
        QCOMPARE(Tek_polz().КодЦеха, 0);
        QVERIFY(Tek_polz().Цех.isEmpty());
    }

    void letsADatabaseErrorEndStartUp()
    {
        UserCheckEnvironment environment;
        environment.loginName = [](bool* ok) {
            *ok = true;
            return u"tester"_s;
        };
        environment.openPrivateConnection = []() -> std::unique_ptr<Connection> {
            throw DbError(u"Login failed for user 'PLANT\\tester'."_s);
        };
        environment.messages = &messages;
        // A failure to open the check's connection is not turned into a message: the `DbError`
        // leaves `prov_polz` to end start-up.
        QVERIFY_THROWS_EXCEPTION(DbError, prov_polz(environment));
    }
};

QTEST_MAIN(tst_usercheck)
#include "tst_usercheck.moc"
