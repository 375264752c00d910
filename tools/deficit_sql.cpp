// deficit-sql: runs one T-SQL text against an embedded database file through the same connection and
// adaptation as the program, and creates database files with demo or generated data.
//
//   deficit-sql --db FILE "TEXT"        rows as tab-separated text with a header line
//   deficit-sql --create-demo FILE      a new file with the demo data
//   deficit-sql --create-large FILE --items N --requests M
//   --login NAME                        login registered as administrator when creating
//                                       (default: the operating system's)

#include "db/connection.h"
#include "db/dberror.h"
#include "embedded/embeddeddatabase.h"
#include "session/platform.h"

#include <QCoreApplication>
#include <QFile>
#include <QTextStream>
#include <cstdio>

using namespace Qt::StringLiterals;

namespace {

int usage()
{
    QTextStream(stderr) << "usage: deficit-sql --db FILE \"TEXT\"\n"
                           "       deficit-sql --create-demo FILE [--login NAME]\n"
                           "       deficit-sql --create-large FILE --items N --requests M [--login NAME]\n";
    return 2;
}

QString cell(const QVariant& value, FieldKind kind)
{
    QString text = fieldtext::toText(value, kind);
    text.replace(u'\t', u' ').replace(u'\n', u' ').replace(u'\r', u' ');
    return text;
}

int runText(const QString& file, const QString& text, const QString& login)
{
    auto connection =
        Connection::openEmbedded(file, embedded::procedures(login), Connection::EmbeddedFile::MustExist);
    const QueryResult result = connection->query(text);
    if (result.columns.isEmpty())
        return 0;
    QTextStream out(stdout);
    out << result.columns.join(u'\t') << '\n';
    for (const QVariantList& row : result.rows) {
        QStringList cells;
        for (qsizetype i = 0; i < row.size(); ++i)
            cells.append(cell(row[i], result.kinds.value(i, FieldKind::Text)));
        out << cells.join(u'\t') << '\n';
    }
    return 0;
}

void createFile(const QString& file, const std::function<void(Connection&)>& fill)
{
    if (QFile::exists(file) || !embedded::createFile(file, fill))
        throw DbError(u"Файл «%1» уже существует"_s.arg(file));
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);

    QString login;
    if (const qsizetype at = args.indexOf(u"--login"_s); at >= 0) {
        if (at + 1 >= args.size())
            return usage();
        login = args.at(at + 1);
        args.remove(at, 2);
    } else {
        bool ok = false;
        login = platform::loginName(&ok);
    }

    try {
        if (args.size() == 3 && args[0] == u"--db")
            return runText(args[1], args[2], login);
        if (args.size() == 2 && args[0] == u"--create-demo") {
            createFile(args[1], [&](Connection& connection) { embedded::fillDemo(connection, login); });
            return 0;
        }
        if (args.size() == 6 && args[0] == u"--create-large" && args[2] == u"--items" &&
            args[4] == u"--requests") {
            bool okItems = false;
            bool okRequests = false;
            const int items = args[3].toInt(&okItems);
            const int requests = args[5].toInt(&okRequests);
            if (!okItems || !okRequests || items < 0 || requests < 0)
                return usage();
            createFile(args[1], [&](Connection& connection) {
                embedded::fillLarge(connection, items, requests, login);
            });
            return 0;
        }
    } catch (const DbError& e) {
        QTextStream(stderr) << e.text() << '\n';
        return 1;
    }
    return usage();
}
