/*
 * Builds and runs the query for unapproved requests that hold each tooling item, groups the
 * request numbers by item and workshop code, and turns a list of numbers into a tool tip. Rows
 * arrive ordered by year and number, so each list keeps that order with every number once.
 */
#include "shortage/pendingrequests.h"

#include "db/connection.h"
#include "session/unit1.h"

using namespace Qt::StringLiterals;

QString PendingRequests::statement(const TTek_polz& user)
{
    // An approval mark that was never set counts as not approved.
    QString text = u"SELECT sp.Код_Оснастки, za.Код_Цеха, za.НомерЗаявки "
                   u"FROM dbo.View_Заявки_сп sp INNER JOIN dbo.View_Заявки za ON za.КодЗаявки = sp.КодЗаявки "
                   u"WHERE (za.ЗаявкаУтвЦехом = 0 OR za.ЗаявкаУтвЦехом IS NULL)"_s;
    if (!user.seesAllWorkshops())
        text += u" AND za.Код_Цеха = "_s + QString::number(user.КодЦеха);
    return text + u" ORDER BY za.Год, za.НомерЗаявки"_s;
}

void PendingRequests::read(Connection& connection, const TTek_polz& user)
{
    // Cleared first, so that when the query throws the map is left empty and not holding the
    // previous read.
    m_numbers.clear();
    const QueryResult result = connection.query(statement(user));
    for (const QVariantList& row : result.rows) {
        // operator[] creates the empty list the first time an item and workshop pair appears.
        QStringList& numbers = m_numbers[{row.value(0).toLongLong(), row.value(1).toLongLong()}];
        const QString number = row.value(2).toString();
        if (!numbers.contains(number)) // an item standing twice in one request
            numbers.append(number);
    }
}

QString PendingRequests::toolTip(const QStringList& numbers)
{
    if (numbers.isEmpty())
        return {};
    QStringList named;
    for (const QString& number : numbers)
        named.append(u"№"_s + number);
    return (numbers.size() == 1 ? u"Уже есть в неутверждённой заявке цеха "_s
                                : u"Уже есть в неутверждённых заявках цеха "_s) +
           named.join(u", "_s);
}
