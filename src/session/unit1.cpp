/*
 * Identifies the operating-system user against the users table and keeps the result in one
 * function-local static record that Tek_polz hands out read-only. prov_polz fills a local record,
 * queries through a private connection destroyed at the end of its own block, and copies the
 * record into the static only as its last step, both on refusal and on success. The developer flag
 * is decided from the login alone, before the database is asked.
 */
#include "session/unit1.h"

#include "db/connection.h"
#include "ui/messages.h"

using namespace Qt::StringLiterals;

namespace {

TTek_polz& user()
{
    static TTek_polz record;
    return record;
}

// Only a to z are capitalised; Cyrillic and other letters stay as they are, so "ivan" matches
// "IVAN" but Cyrillic letters of different case do not.
QString asciiUpper(const QString& text)
{
    QString result = text;
    for (QChar& c : result) {
        if (c >= u'a' && c <= u'z')
            c = QChar(c.unicode() - (u'a' - u'A'));
    }
    return result;
}

} // namespace

const TTek_polz& Tek_polz()
{
    return user();
}

bool isDeveloperLogin(const QString& login, const QString& developerLogin)
{
    return asciiUpper(login) == asciiUpper(developerLogin);
}

QString userCheckStatement(const QString& login)
{
    return u"SELECT dbo.Пользователи_Деф.*, dbo.Таблица_Цеха.Цех FROM  dbo.Пользователи_Деф LEFT OUTER "
           "JOIN                dbo.Таблица_Цеха ON dbo.Пользователи_Деф.Код_Цеха = "
           "dbo.Таблица_Цеха.Код_Цеха WHERE (dbo.Пользователи_Деф.login = '"_s +
           Connection::escapeText(login) + u"')"_s;
}

bool prov_polz(const UserCheckEnvironment& environment)
{
    TTek_polz record;
    bool nameOk = false;
    record.login = environment.loginName(&nameOk);
    record.test = nameOk && isDeveloperLogin(record.login, environment.developerLogin);

    // The record is stored even on refusal, so Tek_polz then holds the login and the test flag
    // with every database field at its default.
    const auto refuse = [&] {
        environment.messages->show({u"Пользователь "_s + record.login + u" не зарегистрирован!"_s,
                                    u"Ошибка"_s, QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok});
        user() = record;
        return false;
    };
    // A name the system could not give (too long for its buffer, or no name at all) is nobody's.
    if (!nameOk)
        return refuse();

    QueryResult rows;
    {
        std::unique_ptr<Connection> connection = environment.openPrivateConnection();
        rows = connection->query(userCheckStatement(record.login));
    } // the private connection is gone before any window exists
    if (rows.rows.isEmpty())
        return refuse();

    const QVariantList& row = rows.rows.first();
    // A column absent from the result gives a null QVariant, which turns into 0, empty text or
    // false below instead of failing.
    const auto column = [&](const char* name) {
        const qsizetype i = rows.columns.indexOf(QString::fromUtf8(name));
        return i < 0 ? QVariant() : row.value(i);
    };
    record.id_login = column("Код").toInt();
    record.КодЦеха = column("Код_Цеха").toInt();
    record.ФИО = column("ФИО").toString();
    record.Призн_ИРК = column("Призн_ИРК").toBool();
    record.Призн_ОПП = column("Призн_ОПП").toBool();
    record.Призн_Адм = column("Призн_Адм").toBool();
    record.Цех = column("Цех").toString();
    user() = record;
    return true;
}
