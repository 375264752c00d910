#include "common/testdatabase.h"
#include "db/dataset.h"
#include "db/dberror.h"
#include "db/rowsave.h"
#include "embedded/embeddeddatabase.h"
#include "smallplant_fixture.h"

#include <QDate>
#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextStream>
#include <cstdio>

// Copies of the program on one embedded database file, as separate processes: the test program starts
// copies of itself, each in a role that the environment names, and checks what they did from the
// file afterwards.
using namespace Qt::StringLiterals;

namespace {

constexpr char roleVariable[] = "DEFICIT_TEST_ROLE";
constexpr char fileVariable[] = "DEFICIT_TEST_FILE";
constexpr char loginVariable[] = "DEFICIT_TEST_LOGIN";
constexpr int rounds = 200; // writing calls of every kind per writer

// ---------------------------------------------------------------------------------------------
// The roles a copy takes

// Each round: a request (add_Заявку, the parameterised call), a line in it (exec add_Заявка_Поз), and
// the line edited and saved as the line editor saves it (a post through View_Заявки_сп and xp_sort_nn
// in one transaction). Every call that fails counts; the writer goes on.
int writer(const QString& file, const QString& login)
{
    auto connection =
        Connection::openEmbedded(file, embedded::procedures(login), Connection::EmbeddedFile::MustExist);
    int calls = 0;
    int failures = 0;
    const auto call = [&](const std::function<void()>& body) {
        ++calls;
        try {
            body();
        } catch (const DbError& error) {
            if (++failures <= 5)
                QTextStream(stderr) << login << ": " << error.text() << " (" << error.statement() << ")\n";
        }
    };
    for (int round = 0; round < rounds; ++round) {
        int request = 0;
        call([&] {
            request =
                connection
                    ->callProcedure(u"dbo.add_Заявку"_s, {{u"@Код_Цеха"_s, 1}, {u"@КодИзготовителя"_s, 1}})
                    .returnValue;
            if (request <= 0)
                throw DbError(u"add_Заявку returned %1"_s.arg(request));
        });
        call([&] { connection->exec(u"exec add_Заявка_Поз %1,1"_s.arg(request)); });
        call([&] {
            Dataset line;
            line.setConnection(connection.get());
            line.setCommandText(
                u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =%1) ORDER BY Ном_пп"_s.arg(request));
            line.setUpdateTable(u"View_Заявки_сп"_s, u"ID"_s);
            line.open();
            if (line.isEmpty())
                throw DbError(u"request %1 has no line"_s.arg(request));
            const qint64 id = line.value(u"ID"_s).toLongLong();
            line.setValue(u"Номер запроса"_s, u"%1-%2"_s.arg(login).arg(round));
            postTogether(line, *connection,
                         [&] { connection->exec(u"exec xp_sort_nn %1,%2,1"_s.arg(request).arg(id)); });
        });
    }
    QTextStream(stdout) << "calls=" << calls << " failures=" << failures << '\n';
    return 0;
}

// A first start: the database opened, created when missing; says who administers it.
int opener(const QString& file, const QString& login)
{
    auto connection = embedded::openOrCreate(file, login);
    const QueryResult admin = connection->query(u"SELECT login FROM Пользователи_Деф WHERE Призн_Адм = 1"_s);
    const QueryResult requests = connection->query(u"SELECT count(*) FROM Заявки_ИРК"_s);
    QTextStream(stdout) << "admin=" << admin.rows.value(0).value(0).toString()
                        << " requests=" << requests.rows.value(0).value(0).toLongLong() << '\n';
    return 0;
}

// A first start that is killed while it builds: it says "built" when the demo data is in, then waits.
int builder(const QString& file, const QString& login)
{
    embedded::createFile(file, [&](Connection& connection) {
        embedded::fillDemo(connection, login);
        std::fputs("built\n", stdout);
        std::fflush(stdout);
        std::getchar(); // until killed
    });
    return 0;
}

int runRole(const QString& role)
{
    const QString file = qEnvironmentVariable(fileVariable);
    const QString login = qEnvironmentVariable(loginVariable);
    try {
        if (role == u"writer")
            return writer(file, login);
        if (role == u"opener")
            return opener(file, login);
        if (role == u"builder")
            return builder(file, login);
    } catch (const DbError& error) {
        QTextStream(stderr) << login << ": " << error.text() << '\n';
        return 1;
    }
    return 2;
}

// ---------------------------------------------------------------------------------------------

// A copy of this program in a role, on a file, as a login.
std::unique_ptr<QProcess> startCopy(const QString& role, const QString& file, const QString& login)
{
    auto process = std::make_unique<QProcess>();
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(roleVariable), role);
    environment.insert(QString::fromLatin1(fileVariable), file);
    environment.insert(QString::fromLatin1(loginVariable), login);
    process->setProcessEnvironment(environment);
    process->setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process->start(QCoreApplication::applicationFilePath(), {});
    return process;
}

// What a copy printed, once it has ended; empty when it failed.
QString finish(QProcess& process)
{
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
        return {};
    return QString::fromUtf8(process.readAllStandardOutput()).trimmed();
}

int number(const QString& output, const QString& name)
{
    const QRegularExpression pattern(name + u"=(\\d+)"_s);
    const QRegularExpressionMatch match = pattern.match(output);
    return match.hasMatch() ? match.captured(1).toInt() : -1;
}

} // namespace

class tst_twoprocesses : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Before writers began as writers, a procedure that reads before it writes failed within
    // milliseconds with "database is locked" whenever the other process had written meanwhile.
    void twoProcessesWriteAtOnceWithoutFailuresOrLostRows()
    {
        TestDatabase db;
        addSmallPlant(db);
        const QStringList logins = {u"writer1"_s, u"writer2"_s};
        std::vector<std::unique_ptr<QProcess>> copies;
        for (const QString& login : logins)
            copies.push_back(startCopy(u"writer"_s, db.path(), login));
        int calls = 0;
        int failures = 0;
        for (auto& copy : copies) {
            const QString output = finish(*copy);
            QVERIFY2(!output.isEmpty(), "a writer did not finish");
            calls += number(output, u"calls"_s);
            failures += number(output, u"failures"_s);
        }

        // Every call of every kind left its row: a request, its line, the line's edit.
        int lost = 0;
        for (const QString& login : logins) {
            const QString own = u"(SELECT КодЗаявки FROM Заявки_ИРК WHERE Create_user = '%1')"_s.arg(login);
            lost += rounds -
                    db.value(u"SELECT count(*) FROM Заявки_ИРК WHERE Create_user = ?"_s, {login}).toInt();
            lost += rounds -
                    db.value(u"SELECT count(*) FROM Заявки_ИРК_специф WHERE КодЗаявки IN "_s + own).toInt();
            lost +=
                rounds - db.value(u"SELECT count(*) FROM Заявки_ИРК_специф WHERE [Номер запроса] LIKE ? AND "
                                  u"Ном_пп = 1 AND КодЗаявки IN "_s +
                                      own,
                                  {login + u"-%"_s})
                             .toInt();
        }
        qInfo("two processes on one file: %d writing calls, %d failures, %d lost rows", calls, failures,
              lost);
        QCOMPARE(calls, 2 * 3 * rounds);
        QCOMPARE(failures, 0);
        QCOMPARE(lost, 0);
        // Numbers drawn at once by both stay distinct.
        QCOMPARE(db.value(u"SELECT count(*) - count(DISTINCT НомерЗаявки) FROM Заявки_ИРК WHERE Код_Цеха = 1 "
                          u"AND Год = ?"_s,
                          {QDate::currentDate().year()})
                     .toInt(),
                 0);
    }

    void copiesStartedAtOnceOnAMissingFileShareOneDatabase()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"deficit.sqlite"_s);
        const QStringList logins = {u"first"_s, u"second"_s, u"third"_s};
        std::vector<std::unique_ptr<QProcess>> copies;
        for (const QString& login : logins)
            copies.push_back(startCopy(u"opener"_s, path, login));
        QStringList outputs;
        for (auto& copy : copies)
            outputs << finish(*copy);
        QVERIFY2(!outputs.contains(QString()), qPrintable(outputs.join(u" / "_s)));
        QCOMPARE(outputs.count(outputs.first()), logins.size()); // one database for all
        QVERIFY2(outputs.first().endsWith(u" requests=60"_s), qPrintable(outputs.first()));
        const QString admin = outputs.first().section(u' ', 0, 0).mid(6);
        QVERIFY2(logins.contains(admin), qPrintable(admin));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"deficit.sqlite"_s});
    }

    void interruptedFirstStartLeavesNoFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"deficit.sqlite"_s);
        const auto copy = startCopy(u"builder"_s, path, u"first"_s);
        while (!copy->canReadLine() && copy->state() != QProcess::NotRunning)
            copy->waitForReadyRead(-1);
        QCOMPARE(copy->readLine().trimmed(), QByteArray("built"));
        copy->kill();
        copy->waitForFinished(-1);
        QVERIFY(!QFile::exists(path));

        auto connection = embedded::openOrCreate(path, u"next"_s);
        QCOMPARE(connection->query(u"SELECT login FROM Пользователи_Деф WHERE Призн_Адм = 1"_s).rows,
                 QList<QVariantList>{{u"next"_s}});
    }
};

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const QString role = qEnvironmentVariable(roleVariable);
    if (!role.isEmpty())
        return runRole(role);
    tst_twoprocesses test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_twoprocesses.moc"
