/*
 * Implements the embedded database's named procedures as C++ bodies, kept in a hash from procedure
 * name to its parameter names and a callable. call looks the name up, turns each supplied value
 * into a 64-bit integer in parameter order, and hands that list to the body. The body runs its SQL
 * through the sql helpers and throws DbError to refuse. Only add_Заявку reads object state: the
 * session login given at construction.
 */
#include "embedded/storedprocedures.h"

#include "db/dberror.h"
#include "db/fieldkind.h"
#include "embedded/sqlrun.h"

#include <QDate>
#include <QDateTime>
#include <cmath>

using namespace Qt::StringLiterals;

namespace embedded {

namespace {

using sql::run;
using sql::scalar;

// Indexed by role number minus one in signatureColumn, so reordering this list renumbers the
// roles.
const QStringList signatureColumns = {
    u"Нач_компл"_s, u"Зам_нач"_s, u"Нач_ТБ"_s, u"Технолог"_s, u"Исполнитель"_s, u"Гл_метр"_s, u"Нач_ОПП"_s,
};

bool exists(QSqlDatabase& db, const QString& text, const QVariantList& values)
{
    // scalar is null when no row matches, so a query selecting the constant 1 answers whether a
    // matching row exists.
    return !scalar(db, text, values).isNull();
}

ProcedureResult addRequest(QSqlDatabase& db, const QList<qint64>& args, const QString& login)
{
    const qint64 workshop = args[0];
    const qint64 manufacturer = args[1];
    ProcedureResult result;
    if (!exists(db, u"SELECT 1 FROM Таблица_Цеха WHERE Код_Цеха = ?"_s, {workshop}))
        return result; // nothing created: the caller reads 0
    if (manufacturer > 0 &&
        !exists(db, u"SELECT 1 FROM Таблица_Изг WHERE Код_Цеха_Изг = ?"_s, {manufacturer}))
        throw DbError(u"Изготовитель с кодом %1 не найден"_s.arg(manufacturer));

    const QDateTime now = QDateTime::currentDateTime();
    const int year = now.date().year();
    // The number is the workshop's highest for the year plus one, computed inside the insert: with
    // requests 1 to 4 this year the new one gets 5, and the first of a year gets 1. Manufacturer 0
    // or below and an empty login are stored as NULL.
    QSqlQuery insert =
        run(db,
            u"INSERT INTO Заявки_ИРК (Код_Цеха, КодИзготовителя, Год, НомерЗаявки, "
            "ДатаЗаявки, Create_user, Create_Data) "
            "VALUES (?, ?, ?, (SELECT COALESCE(max(НомерЗаявки), 0) + 1 FROM Заявки_ИРК "
            "WHERE Код_Цеха = ? AND Год = ?), ?, ?, ?)"_s,
            {workshop, manufacturer > 0 ? QVariant(manufacturer) : QVariant(), year, workshop, year,
             now.date().toString(Qt::ISODate), login.isEmpty() ? QVariant() : QVariant(login),
             now.toString(u"yyyy-MM-dd HH:mm:ss"_s)});
    result.returnValue = insert.lastInsertId().toInt();
    return result;
}

ProcedureResult addRequestLine(QSqlDatabase& db, const QList<qint64>& args)
{
    const qint64 request = args[0];
    const qint64 item = args[1];
    const QVariant approved =
        scalar(db, u"SELECT ЗаявкаУтвЦехом FROM Заявки_ИРК WHERE КодЗаявки = ?"_s, {request});
    // A null result is taken as a missing request; any non-zero flag means approved.
    if (approved.isNull())
        throw DbError(u"Заявка с кодом %1 не найдена"_s.arg(request));
    if (approved.toInt() != 0)
        throw DbError(u"Заявка утверждена цехом, добавление позиций невозможно"_s);

    QSqlQuery shortage = run(db,
                             u"SELECT d.Допустимый_Остаток - d.Расч_Ост, o.Цена "
                             "FROM View_Дефицит d JOIN Таблица_Оснастка o "
                             "ON o.Код_Оснастки = d.Код_Оснастки WHERE d.Код_Оснастки = ?"_s,
                             {item});
    if (!shortage.next())
        throw DbError(u"Оснастка с кодом %1 не найдена"_s.arg(item));
    const double missing = shortage.value(0).isNull() ? 0.0 : shortage.value(0).toDouble();
    // A shortage of 2.3 orders 3; a null, zero or negative shortage orders 1. With price 10 and
    // quantity 3 the cost is 30; without a price, price and cost both stay NULL.
    const qint64 quantity = missing > 0 ? qint64(std::ceil(missing)) : 1;
    const QVariant price = shortage.value(1);
    const QVariant cost = price.isNull() ? QVariant() : QVariant(price.toDouble() * double(quantity));

    // The part the item is first of all made for, so that the line names a product at once.
    QSqlQuery part = run(db,
                         u"SELECT ID_DSE, Код_Изд FROM View_ДСЕ_Изд WHERE Код_Оснастки = ? "
                         "ORDER BY Приоритетное DESC, ДСЕ LIMIT 1"_s,
                         {item});
    const bool hasPart = part.next();

    // Ном_пп follows the request's highest number, Код_Изд and КодДСЕ are NULL when no part was
    // found, and Зак_ИРК starts at 0.
    run(db,
        u"INSERT INTO Заявки_ИРК_специф (КодЗаявки, Код_Оснастки, Код_Изд, КодДСЕ, Ном_пп, КолЗаказ, "
        "Цена, ОриентСтоим, Зак_ИРК) VALUES (?, ?, ?, ?, (SELECT COALESCE(max(Ном_пп), 0) + 1 "
        "FROM Заявки_ИРК_специф WHERE КодЗаявки = ?), ?, ?, ?, 0)"_s,
        {request, item, hasPart ? part.value(1) : QVariant(), hasPart ? part.value(0) : QVariant(), request,
         quantity, price, cost});
    return {};
}

ProcedureResult setOrdered(QSqlDatabase& db, qint64 request, int mark)
{
    // Changes every line of the request at once; a request with no lines changes nothing and is
    // not refused.
    run(db, u"UPDATE Заявки_ИРК_специф SET Зак_ИРК = ? WHERE КодЗаявки = ?"_s, {mark, request});
    return {};
}

ProcedureResult markOrdered(QSqlDatabase& db, const QList<qint64>& args)
{
    return setOrdered(db, args[0], 1);
}

ProcedureResult unmarkOrdered(QSqlDatabase& db, const QList<qint64>& args)
{
    return setOrdered(db, args[0], 0);
}

ProcedureResult signatureNames(QSqlDatabase& db, const QList<qint64>& args)
{
    // The role number both names the result column and filters the names; rows whose Код_Цеха is
    // NULL are offered to every workshop.
    const QString column = StoredProcedures::signatureColumn(args[0]);
    if (column.isEmpty())
        throw DbError(u"Неизвестная роль подписи: %1 (допустимо от 1 до 7)"_s.arg(args[0]));
    ProcedureResult result;
    result.columns = {column};
    QSqlQuery names = run(db,
                          u"SELECT DISTINCT ФИО FROM Подписи_Заявки "
                          "WHERE Роль = ? AND (Код_Цеха = ? OR Код_Цеха IS NULL) ORDER BY ФИО"_s,
                          {args[0], args[1]});
    while (names.next())
        result.rows.append({names.value(0)});
    return result;
}

ProcedureResult renumberLines(QSqlDatabase& db, const QList<qint64>& args)
{
    const qint64 request = args[0];
    const qint64 line = args[1];
    if (!exists(db, u"SELECT 1 FROM Заявки_ИРК_специф WHERE ID = ? AND КодЗаявки = ?"_s, {line, request}))
        throw DbError(u"Позиция %1 не найдена в заявке %2"_s.arg(line).arg(request));

    QList<qint64> order;
    // Numbered lines come first in number order, then unnumbered ones, ties by ID, so the other
    // lines keep their relative order.
    QSqlQuery others = run(db,
                           u"SELECT ID FROM Заявки_ИРК_специф WHERE КодЗаявки = ? AND ID <> ? "
                           "ORDER BY Ном_пп IS NULL, Ном_пп, ID"_s,
                           {request, line});
    while (others.next())
        order.append(others.value(0).toLongLong());
    // With three other lines, position 0 puts the line first and 10 puts it fourth, last.
    const qint64 position = std::clamp<qint64>(args[2], 1, order.size() + 1);
    order.insert(position - 1, line);

    QSqlQuery update = sql::prepare(db, u"UPDATE Заявки_ИРК_специф SET Ном_пп = ? WHERE ID = ?"_s);
    for (qsizetype i = 0; i < order.size(); ++i)
        sql::exec(update, {qint64(i + 1), order[i]});
    return {};
}

// Registered without parameters, so call passes an empty list; types that already have a row are
// left alone.
ProcedureResult addMissingPeriods(QSqlDatabase& db, const QList<qint64>&)
{
    // КолМесяцев takes the table's default.
    run(db, u"INSERT INTO Период_ТипОсн (Код_Типа) SELECT t.Код_Типа FROM Таблица_Типы_Оснастки t "
            "WHERE NOT EXISTS (SELECT 1 FROM Период_ТипОсн p WHERE p.Код_Типа = t.Код_Типа) "
            "ORDER BY t.Код_Типа"_s);
    return {};
}

qint64 integerArgument(const QString& procedure, const QString& parameter, const QVariant& value)
{
    // An argument past the end of the supplied list arrives here as an invalid QVariant and is
    // refused as not supplied.
    if (value.isNull() || !value.isValid())
        throw DbError(u"Procedure or function '%1' expects parameter '%2', which was not supplied."_s.arg(
            procedure, parameter));
    bool ok = false;
    qint64 number = 0;
    // Text is trimmed first: " 42 " gives 42, while "4.5" or "abc" fails and is refused below.
    if (value.typeId() == QMetaType::QString) {
        number = value.toString().trimmed().toLongLong(&ok);
    } else if (value.typeId() == QMetaType::Double) {
        // Cut to a whole number as the server converts one; beyond 64 bits the conversion is refused.
        const auto whole = checkedInt64(value.toDouble());
        ok = whole.has_value();
        number = whole.value_or(0);
    } else {
        number = value.toLongLong(&ok);
    }
    if (!ok)
        throw DbError(u"Error converting data type varchar to int: '%1' for parameter '%2'."_s.arg(
            value.toString(), parameter));
    return number;
}

} // namespace

StoredProcedures::StoredProcedures(const QString& sessionLogin) : m_sessionLogin(sessionLogin)
{
    const auto p = [](const char* name) { return QString::fromUtf8(name); };
    m_procedures.insert(p("add_Заявку"), {{p("@Код_Цеха"), p("@КодИзготовителя")},
                                          [this](QSqlDatabase& db, const QList<qint64>& args) {
                                              return addRequest(db, args, m_sessionLogin);
                                          }});
    m_procedures.insert(p("add_Заявка_Поз"), {{p("@КодЗаявки"), p("@Код_Оснастки")}, &addRequestLine});
    m_procedures.insert(p("add_ЗаписиИРК_изСпец"), {{p("@КодЗаявки")}, &markOrdered});
    m_procedures.insert(p("del_ЗаписиИРК_изСпец"), {{p("@КодЗаявки")}, &unmarkOrdered});
    m_procedures.insert(p("source_podp_za"), {{p("@Роль"), p("@Код_Цеха")}, &signatureNames});
    m_procedures.insert(p("xp_sort_nn"), {{p("@КодЗаявки"), p("@ID"), p("@Ном_пп")}, &renumberLines});
    m_procedures.insert(p("prov_add_Период_ТипОсн"), {{}, &addMissingPeriods});
}

bool StoredProcedures::has(const QString& name) const
{
    return m_procedures.contains(name);
}

QStringList StoredProcedures::parameters(const QString& name) const
{
    // An unknown name gives an empty list, like a parameterless procedure; has tells them apart.
    return m_procedures.value(name).parameters;
}

ProcedureResult StoredProcedures::call(QSqlDatabase& db, const QString& name, const QVariantList& args)
{
    const auto it = m_procedures.constFind(name);
    if (it == m_procedures.cend())
        throw DbError(u"Could not find stored procedure '%1'."_s.arg(name));
    // Arguments match parameters by position, not by name; too few are refused per parameter in
    // integerArgument.
    if (args.size() > it->parameters.size())
        throw DbError(u"Procedure or function %1 has too many arguments specified."_s.arg(name));
    QList<qint64> values;
    for (qsizetype i = 0; i < it->parameters.size(); ++i)
        values.append(integerArgument(name, it->parameters[i], args.value(i)));
    return it->body(db, values);
}

QString StoredProcedures::signatureColumn(qint64 role)
{
    return role >= 1 && role <= signatureColumns.size() ? signatureColumns[role - 1] : QString();
}

} // namespace embedded
