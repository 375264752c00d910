/*
 * Runs every row of one data table on its own fresh demo TestDatabase. A query row is checked by
 * its row count and the text of one column in the first row; a command row (rowCount -1) is
 * checked by the rows of a follow-up SQL check. Codes that statements need are looked up once in a
 * reference demo database and spliced into the statement text. Each run must leave exactly that
 * one statement in the connection's statementLog.
 */
#include "common/testdatabase.h"
#include "db/dberror.h"

#include <QDate>
#include <QTest>

// Every statement text that the program sends, exactly as it composes it (two blanks after FROM, a
// number glued to ORDER, TOP (100) PERCENT, dbo. prefixes, CR LF-joined lists, exec calls), run
// through the connection on a fresh demo database, with the rows it returns or the effect it has.
using namespace Qt::StringLiterals;

class tst_statements : public QObject
{
    Q_OBJECT
private:
    // The demo database is deterministic: codes looked up once here hold in every fresh copy.
    std::unique_ptr<TestDatabase> m_reference;

    // This returns the first value of the query on the reference database as text, ready to splice
    // into a statement.
    QString code(const char* sql) { return m_reference->value(QString::fromUtf8(sql)).toString(); }

    // CR LF joins the lines of a multi-line statement as it is composed.
    static QString crlf(const QStringList& lines) { return lines.join(QLatin1String("\r\n")); }

    // The login is put between the quotes as given. A caller must therefore pass apostrophes
    // already doubled, as the o''connor row does.
    static QString userCheck(const QString& login)
    {
        return u"SELECT dbo.Пользователи_Деф.*, dbo.Таблица_Цеха.Цех FROM  "
               "dbo.Пользователи_Деф LEFT OUTER JOIN  "
               "              dbo.Таблица_Цеха ON dbo.Пользователи_Деф.Код_Цеха = "
               "dbo.Таблица_Цеха.Код_Цеха WHERE "
               "(dbo.Пользователи_Деф.login = '"_s +
               login + u"')"_s;
    }

    // The workshop goes unescaped into the HAVING clause's literal, the same way.
    static QString searchStatement(const QString& workshop)
    {
        return u"SELECT TOP (100) PERCENT dbo.Таблица_Оснастка.Код_Оснастки, dbo.Таблица_Оснастка.Цех, "
               "dbo.Таблица_Оснастка.Обозначение,                dbo.Таблица_Оснастка.Наименование, "
               "dbo.Таблица_Оснастка.Примечания, dbo.View_Izg_max_date.Цех_Изг FROM  "
               "dbo.Таблица_Оснастка LEFT "
               "OUTER JOIN                dbo.View_Izg_max_date ON dbo.Таблица_Оснастка.Код_Оснастки = "
               "dbo.View_Izg_max_date.Код_Оснастки GROUP BY dbo.Таблица_Оснастка.Код_Оснастки, "
               "dbo.Таблица_Оснастка.Цех, dbo.Таблица_Оснастка.Обозначение, "
               "dbo.Таблица_Оснастка.Наименование,    "
               "            dbo.Таблица_Оснастка.Примечания, dbo.View_Izg_max_date.Цех_Изг HAVING "
               "(dbo.Таблица_Оснастка.Цех = '"_s +
               workshop + u"') ORDER BY dbo.Таблица_Оснастка.Обозначение"_s;
    }

private Q_SLOTS:
    // QTest runs initTestCase before the data function, so m_reference is ready when the codes
    // below are looked up.
    void initTestCase() { m_reference = std::make_unique<TestDatabase>(TestDatabase::Content::Demo); }

    void statementRunsAsComposed_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<int>("rowCount"); // -1: a command, checked by the SQL in "column"
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("expected"); // the column's text in the first row, or the check's rows

        // The open request is the smallest unapproved request that has lines. Each row runs on a
        // fresh copy, so the delete row does not disturb the approve or line rows.
        const QString open =
            code("SELECT min(КодЗаявки) FROM View_Заявки WHERE ЗаявкаУтвЦехом = 0 AND КодЗаявки IN "
                 "(SELECT КодЗаявки FROM Заявки_ИРК_специф)");
        // This count is the expected row count of "lines of a request"; "add shortage line"
        // expects one more.
        const QString openLines = code("SELECT count(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = "
                                       "(SELECT min(КодЗаявки) FROM View_Заявки WHERE ЗаявкаУтвЦехом = 0 AND "
                                       "КодЗаявки IN (SELECT КодЗаявки FROM Заявки_ИРК_специф))");
        const QString openNumber =
            m_reference->value(u"SELECT НомерЗаявки FROM Заявки_ИРК WHERE КодЗаявки = ?"_s, {open})
                .toString();
        // lastLine is the highest line ID of the open request; "renumber lines" moves it to
        // position 1, and "delete line" removes it.
        const QString lastLine =
            m_reference->value(u"SELECT max(ID) FROM Заявки_ИРК_специф WHERE КодЗаявки = ?"_s, {open})
                .toString();
        // The smallest request with no_del = 1 is the one the withdraw rows act on.
        const QString ordered = code("SELECT min(КодЗаявки) FROM View_Заявки WHERE no_del = 1");
        // This is the smallest tooling code with a priority link; its link count is the expected
        // row count of "parts of an item".
        const QString linkedItem = code("SELECT min(Код_Оснастки) FROM ДСЕ_Оснастка WHERE Приоритетное = 1");
        const QString links =
            m_reference->value(u"SELECT count(*) FROM ДСЕ_Оснастка WHERE Код_Оснастки = ?"_s, {linkedItem})
                .toString();
        const QString period = code("SELECT min(ID) FROM Период_ТипОсн");
        const QString months =
            m_reference->value(u"SELECT КолМесяцев FROM Период_ТипОсн WHERE ID = ?"_s, {period}).toString();
        // The smallest name with Роль 1 in workshop 1 is what the signature call with arguments
        // 1,1 must return in Нач_компл.
        const QString firstSigner =
            code("SELECT min(ФИО) FROM Подписи_Заявки WHERE Роль = 1 AND Код_Цеха = 1");
        // "All requests" sorts by Год DESC, so its first row must carry the current year.
        const QString year = QString::number(QDate::currentDate().year());

        QTest::newRow("user check") << userCheck(u"irk12"_s) << 1 << u"Цех"_s << u"12"_s;
        // A login in another letter case still finds one row. fieldtext::toText shows the Boolean
        // flag as "True".
        QTest::newRow("user check, other letter case")
            << userCheck(u"IRK12"_s) << 1 << u"Призн_ИРК"_s << u"True"_s;
        QTest::newRow("user check, apostrophe doubled")
            << userCheck(u"o''connor"_s) << 1 << u"login"_s << u"o'connor"_s;
        // The LEFT OUTER JOIN keeps a user without a workshop; the null Цех reads as empty text.
        QTest::newRow("user check, no workshop") << userCheck(u"nocex"_s) << 1 << u"Цех"_s << QString();
        // With no row and an empty column name, only the count of 0 is checked.
        QTest::newRow("user check, unknown") << userCheck(u"nobody"_s) << 0 << QString() << QString();

        QTest::newRow("all requests")
            << u"select * FROM  dbo.View_Заявки ORDER BY Год DESC, НомерЗаявки DESC"_s << 60 << u"Год"_s
            << year;
        QTest::newRow("requests of a workshop")
            << u"select * FROM  dbo.View_Заявки WHERE (Код_Цеха =1) ORDER BY Год DESC, НомерЗаявки DESC"_s
            << 12 << u"Цех"_s << u"12"_s;
        QTest::newRow("requests of no workshop")
            << u"select * FROM  dbo.View_Заявки WHERE (Код_Цеха =0) ORDER BY Год DESC, НомерЗаявки DESC"_s
            << 0 << QString() << QString();
        // No blank follows "=" here, so the code is glued to the operator, exactly as composed.
        QTest::newRow("lines of a request")
            << u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки ="_s + open + u") ORDER BY Ном_пп"_s
            << openLines.toInt() << u"Ном_пп"_s << u"1"_s;
        QTest::newRow("lines of an empty list")
            << u"select * FROM  dbo.View_Заявки_сп WHERE (КодЗаявки =0) ORDER BY Ном_пп"_s << 0 << QString()
            << QString();

        // The check adds both tables' counts; 0 means the request's lines went with it.
        QTest::newRow("delete request")
            << u"delete from dbo.Заявки_ИРК where КодЗаявки="_s + open << -1
            << u"SELECT (SELECT count(*) FROM Заявки_ИРК WHERE КодЗаявки = "_s + open +
                   u") + (SELECT count(*) FROM Заявки_ИРК_специф WHERE КодЗаявки = "_s + open + u")"_s
            << u"0"_s;
        QTest::newRow("approve") << u"update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=1 WHERE КодЗаявки = "_s + open
                                 << -1 << u"SELECT ЗаявкаУтвЦехом FROM Заявки_ИРК WHERE КодЗаявки = "_s + open
                                 << u"1"_s;
        // Both min and max of Зак_ИРК are 1, so every line of the request was marked.
        QTest::newRow("record ordered lines")
            << u"exec add_ЗаписиИРК_изСпец "_s + open << -1
            << u"SELECT min(Зак_ИРК) || '/' || max(Зак_ИРК) FROM Заявки_ИРК_специф WHERE КодЗаявки = "_s +
                   open
            << u"1/1"_s;
        // "0/0" needs both things: no line still marked, and the request's no_del back to 0.
        QTest::newRow("withdraw ordered lines")
            << u"exec del_ЗаписиИРК_изСпец "_s + ordered << -1
            << u"SELECT max(Зак_ИРК) || '/' || (SELECT no_del FROM View_Заявки WHERE КодЗаявки = "_s +
                   ordered + u") FROM Заявки_ИРК_специф WHERE КодЗаявки = "_s + ordered
            << u"0/0"_s;
        QTest::newRow("withdraw approval")
            << u"update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=0 WHERE КодЗаявки ="_s + ordered << -1
            << u"SELECT ЗаявкаУтвЦехом FROM Заявки_ИРК WHERE КодЗаявки = "_s + ordered << u"0"_s;

        QTest::newRow("header") << u"select * FROM  dbo.Заявки_ИРК WHERE (КодЗаявки ="_s + open + u")"_s << 1
                                << u"НомерЗаявки"_s << openNumber;
        QTest::newRow("reasons") << crlf({u"SELECT DISTINCT TOP (100) PERCENT Причина"_s,
                                          u"FROM  dbo.Заявки_ИРК"_s, u"WHERE (Причина IS NOT NULL)"_s,
                                          u"ORDER BY Причина"_s})
                                 << 6 << u"Причина"_s << u"Брак при изготовлении"_s;
        QTest::newRow("crib notes") << crlf({u"SELECT DISTINCT TOP (100) PERCENT ПримечаниеИРК"_s,
                                             u"FROM  dbo.Заявки_ИРК"_s,
                                             u"WHERE (ПримечаниеИРК IS NOT NULL)"_s,
                                             u"ORDER BY ПримечаниеИРК"_s})
                                    << 3 << u"ПримечаниеИРК"_s << u"В счет квартального лимита"_s;
        QTest::newRow("signatures of a workshop")
            << u"exec source_podp_za 1,1"_s << 2 << u"Нач_компл"_s << firstSigner;
        QTest::newRow("plant-wide signatures") << u"exec source_podp_za 7,3"_s << 2 << u"Нач_ОПП"_s
                                               << code("SELECT min(ФИО) FROM Подписи_Заявки WHERE Роль = 7");

        // Priority sorts first because of the desc order, so the first row's Приоритетное must
        // read "True".
        QTest::newRow("parts of an item")
            << u"SELECT DISTINCT ID_DSE, ДСЕ, Изделие, Приоритетное, Код_Изд, Код_Оснастки "
               u"FROM  dbo.View_ДСЕ_Изд WHERE Код_Оснастки = "_s +
                   linkedItem + u"ORDER BY Приоритетное desc, ДСЕ"_s
            << links.toInt() << u"Приоритетное"_s << u"True"_s;
        QTest::newRow("line") << u"select * FROM  dbo.Заявки_ИРК_специф WHERE ID ="_s + lastLine << 1
                              << u"КодЗаявки"_s << open;
        // The check passes only if, after the call, the line numbered 1 is lastLine.
        QTest::newRow("renumber lines")
            << u"exec xp_sort_nn "_s + open + u","_s + lastLine + u",1"_s << -1
            << u"SELECT ID FROM Заявки_ИРК_специф WHERE Ном_пп = 1 AND КодЗаявки = "_s + open << lastLine;
        QTest::newRow("delete line") << u"delete from dbo.Заявки_ИРК_специф where id="_s + lastLine << -1
                                     << u"SELECT count(*) FROM Заявки_ИРК_специф WHERE ID = "_s + lastLine
                                     << u"0"_s;

        // No column name is given, so only the row count is checked.
        QTest::newRow("shortage, all workshops")
            << u"select * from View_Дефицит "_s << 2000 << QString() << QString();
        QTest::newRow("shortage, one workshop")
            << u"select * from View_Дефицит where (Код_Цеха =1)"_s << 400 << u"Цех"_s << u"12"_s;
        // Count and highest number must both equal openLines + 1; for example, 3 lines give "4/4",
        // meaning the new line is numbered last and the numbering has no gap.
        QTest::newRow("add shortage line")
            << u"exec add_Заявка_Поз "_s + open + u","_s + linkedItem << -1
            << u"SELECT count(*) || '/' || max(Ном_пп) FROM Заявки_ИРК_специф WHERE КодЗаявки = "_s + open
            << u"%1/%1"_s.arg(openLines.toInt() + 1);
        QTest::newRow("tooling search") << searchStatement(u"12"_s) << 400 << u"Цех"_s << u"12"_s;

        QTest::newRow("manufacturers")
            << crlf({u"SELECT TOP (100) PERCENT Код_Цеха_Изг, Цех_Изг, Предприятие, Примечание"_s,
                     u"FROM  dbo.Таблица_Изг"_s, u"WHERE (Цех_Изг IS NOT NULL)"_s, u"ORDER BY Цех_Изг"_s})
            << 5 << u"Цех_Изг"_s << u"ИЦ"_s;
        QTest::newRow("periods")
            << crlf(
                   {u"SELECT TOP (100) PERCENT dbo.Период_ТипОсн.ID, dbo.Таблица_Виды_Оснастки.Вид_Оснастки, "
                    u"dbo.Таблица_Типы_Оснастки.Тип_Оснастки, "_s,
                    u"               dbo.Период_ТипОсн.КолМесяцев"_s,
                    u"FROM  dbo.Таблица_Типы_Оснастки INNER JOIN"_s,
                    u"               dbo.Период_ТипОсн ON dbo.Таблица_Типы_Оснастки.Код_Типа = "
                    u"dbo.Период_ТипОсн.Код_Типа INNER JOIN"_s,
                    u"               dbo.Таблица_Виды_Оснастки ON dbo.Таблица_Типы_Оснастки.Признак_Группы = "
                    u"dbo.Таблица_Виды_Оснастки.Признак_Оснастки"_s,
                    u"ORDER BY dbo.Таблица_Виды_Оснастки.Вид_Оснастки, dbo.Таблица_Типы_Оснастки.Тип_Оснастки"_s})
            << 10 << u"Вид_Оснастки"_s << u"Мерительный инструмент"_s;
        // After the call, Период_ТипОсн holds 11 rows.
        QTest::newRow("add missing periods")
            << u"exec prov_add_Период_ТипОсн"_s << -1 << u"SELECT count(*) FROM Период_ТипОсн"_s << u"11"_s;
        QTest::newRow("period") << u"SELECT * FROM  dbo.Период_ТипОсн WHERE ID ="_s + period << 1
                                << u"КолМесяцев"_s << months;
        QTest::newRow("suppliers") << crlf({u"SELECT TOP (100) PERCENT КодПост, Кратко, Название"_s,
                                            u"FROM  dbo.Поставщики"_s, u"ORDER BY Кратко"_s})
                                   << 5 << u"Кратко"_s << u"ИнстрСерв"_s;
    }

    // A DbError becomes a test failure carrying its text, instead of an unexplained exception.
    void statementRunsAsComposed()
    {
        QFETCH(QString, statement);
        QFETCH(int, rowCount);
        QFETCH(QString, column);
        QFETCH(QString, expected);
        TestDatabase db(TestDatabase::Content::Demo);
        Connection& connection = db.connection();
        try {
            if (rowCount < 0) {
                connection.exec(statement);
                // The log is compared before db.rows runs the check SQL.
                QCOMPARE(connection.statementLog(), QStringList{statement});
                // The check's rows are joined with ';', so a multi-row check compares as one
                // string.
                QCOMPARE(db.rows(column).join(u';'), expected);
                return;
            }
            const QueryResult result = connection.query(statement);
            QCOMPARE(result.rows.size(), rowCount);
            if (!column.isEmpty()) {
                const int index = int(result.columns.indexOf(column));
                QVERIFY2(index >= 0, qPrintable(result.columns.join(u',')));
                // The kind decides the text form, so a Boolean compares as "True" and a null
                // compares as empty.
                QCOMPARE(fieldtext::toText(result.rows[0][index], result.kinds[index]), expected);
            }
        } catch (const DbError& error) {
            QFAIL(qPrintable(error.text()));
        }
        // Reached only by query rows: the query must have been logged exactly once.
        QCOMPARE(connection.statementLog(), QStringList{statement});
    }
};

QTEST_APPLESS_MAIN(tst_statements)
#include "tst_statements.moc"
