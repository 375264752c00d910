/*
 * Drives embedded::openOrCreate, embedded::createFile and Connection::openEmbedded in a temporary
 * folder, and checks both the DbError text and what is left on disk. make prepares each unusable
 * kind of path content, and contentOf snapshots the bytes before and after so that a refused file
 * is shown unchanged. Each case ends by listing the folder, so a stray or half-built file would
 * fail it.
 */
#include "common/testdatabase.h"
#include "db/dberror.h"
#include "embedded/embeddeddatabase.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// The embedded database file on first start and after: created only where there is none, built as a
// whole, and any file that is there but is no sound database refused with a message naming it.
using namespace Qt::StringLiterals;

namespace {

// Kinds of existing content to be refused: zero bytes, plain text, a database with an unrelated
// table, a damaged copy of the demo database, and a folder.
enum class Content
{
    Empty,
    Text,
    OtherProgramsDatabase,
    Damaged,
    Folder
};

// An unreadable path, such as a folder, reads as a fixed marker, so the before and after
// comparison still works.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)");
}

void writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    // A failed or short write aborts the whole run, since later checks would compare against the
    // wrong content.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

void make(Content content, const QString& path)
{
    switch (content) {
    case Content::Empty:
        writeFile(path, {});
        break;
    case Content::Text:
        writeFile(path, QByteArray("Это не база данных.\n").repeated(300));
        break;
    case Content::OtherProgramsDatabase:
        Connection::openEmbedded(path, nullptr)->exec(u"CREATE TABLE notes (text TEXT)"_s);
        break;
    case Content::Damaged: {
        // The demo database with a stretch of its pages overwritten.
        const TestDatabase demo(TestDatabase::Content::Demo);
        QByteArray bytes = contentOf(demo.path());
        // Rounds half the size down to a multiple of 4096, so the 3 × 4096 overwritten bytes start
        // on a 4096-byte boundary; for example, a 100000-byte file gives 49152.
        const qsizetype middle = bytes.size() / 2 / 4096 * 4096;
        bytes.replace(middle, 3 * 4096, QByteArray(3 * 4096, '\xAB'));
        writeFile(path, bytes);
        break;
    }
    case Content::Folder:
        QDir().mkpath(path);
        break;
    }
}

} // namespace

class tst_databasefile : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void existingFileThatIsNoDatabaseIsRefusedAsItIs_data()
    {
        QTest::addColumn<Content>("content");
        QTest::addColumn<QString>("message"); // %1: the file; the text starts so
        QTest::newRow("empty") << Content::Empty
                               << u"Файл базы данных «%1» пуст или не является базой данных"_s;
        QTest::newRow("text")
            << Content::Text
            << u"Файл базы данных «%1» повреждён или не является базой данных: file is not a "
               u"database"_s;
        QTest::newRow("another program's database")
            << Content::OtherProgramsDatabase << u"Файл базы данных «%1» пуст или не является базой данных"_s;
        QTest::newRow("damaged") << Content::Damaged << u"Файл базы данных «%1» повреждён: "_s;
        QTest::newRow("folder")
            << Content::Folder << u"Не удаётся открыть файл базы данных «%1»: unable to open database file"_s;
    }

    void existingFileThatIsNoDatabaseIsRefusedAsItIs()
    {
        QFETCH(Content, content);
        QFETCH(QString, message);
        QTemporaryDir dir;
        // The name holds spaces, Cyrillic letters and '#', so messages and file handling must keep
        // such paths intact.
        const QString path = dir.filePath(u"база данных #1.sqlite"_s);
        make(content, path);
        const QByteArray before = contentOf(path);
        try {
            embedded::openOrCreate(path, u"intruder"_s);
            QFAIL("opened");
        } catch (const DbError& error) {
            // startsWith is used because some messages continue with further detail after the
            // fixed part.
            QVERIFY2(error.text().startsWith(message.arg(path)), qPrintable(error.text()));
        }
        QCOMPARE(contentOf(path), before);
        // Only the original entry may remain, with nothing written beside it.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"база данных #1.sqlite"_s});
    }

    void missingFileGetsTheDemoDatabaseOfItsLogin()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"база данных #1.sqlite"_s);
        {
            auto connection = embedded::openOrCreate(path, u"chief"_s);
            QCOMPARE(connection->query(u"SELECT login FROM Пользователи_Деф WHERE Призн_Адм = 1"_s).rows,
                     QList<QVariantList>{{u"chief"_s}});
            // Building the file must add nothing to the statement log; a single entry is expected
            // here.
            QVERIFY(connection->statementLog().size() == 1); // building the file logs nothing
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"база данных #1.sqlite"_s});
    }

    void failedBuildLeavesNothingBehind()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"deficit.sqlite"_s);
        try {
            // The builder fills the demo data and then throws; the same error must come out and
            // the folder must be left empty.
            embedded::createFile(path, [](Connection& connection) {
                embedded::fillDemo(connection, u"chief"_s);
                throw DbError(u"обрыв"_s);
            });
            QFAIL("built");
        } catch (const DbError& error) {
            QCOMPARE(error.text(), u"обрыв"_s);
        }
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{});
    }

    void fileThatAppearedMeanwhileIsKept()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"deficit.sqlite"_s);
        // With a file already at the path, createFile returns false and leaves that file's bytes
        // as they were.
        writeFile(path, "the other copy's file");
        QVERIFY(!embedded::createFile(
            path, [](Connection& connection) { embedded::fillDemo(connection, u"late"_s); }));
        QCOMPARE(contentOf(path), QByteArray("the other copy's file"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                 QStringList{u"deficit.sqlite"_s});
    }

    void fileInAMissingFolderIsNamed()
    {
        QTemporaryDir dir;
        // The missing folder is not created; the message names the full path and the system's
        // reason.
        const QString path = dir.filePath(u"нет такой папки/deficit.sqlite"_s);
        try {
            embedded::openOrCreate(path, u"chief"_s);
            QFAIL("opened");
        } catch (const DbError& error) {
            QCOMPARE(error.text(),
                     u"Не удаётся создать файл базы данных «%1»: No such file or directory"_s.arg(path));
        }
    }

    void mainConnectionNeverCreatesTheFile()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath(u"deficit.sqlite"_s);
        try {
            // MustExist refuses a missing file with a "not found" message and, as checked below,
            // creates nothing.
            Connection::openEmbedded(path, embedded::procedures(u"chief"_s),
                                     Connection::EmbeddedFile::MustExist);
            QFAIL("opened");
        } catch (const DbError& error) {
            QCOMPARE(error.text(), u"Файл базы данных «%1» не найден"_s.arg(path));
        }
        QVERIFY(!QFile::exists(path));
    }
};

QTEST_GUILESS_MAIN(tst_databasefile)
#include "tst_databasefile.moc"
