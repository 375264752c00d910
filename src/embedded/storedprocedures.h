#pragma once

#include "db/procedures.h"

#include <QHash>
#include <functional>

namespace embedded {

// The stored procedures of the embedded database, as C++ functions running SQL on the SQLite file.
// The connection runs each call in a savepoint or a transaction of its own (see procedures.h), so a
// refused call leaves nothing behind.
//
//  add_Заявку @Код_Цеха, @КодИзготовителя
//      A new request of the workshop: this year, the next number within the workshop and year, today's
//      date, not approved, created by the session's login (the operating-system account that a trusted
//      server connection records) and now. Manufacturer 0 means none. Returns the new КодЗаявки, or 0
//      for an unknown workshop; refuses an unknown manufacturer.
//  add_Заявка_Поз @КодЗаявки, @Код_Оснастки
//      A new line at the end of the request: quantity the shortage (allowed minus calculated stock,
//      rounded up) or 1, the item's price and the cost from both, and the item's priority part. Refuses
//      an unknown request or item, and a request that is approved.
//  add_ЗаписиИРК_изСпец @КодЗаявки / del_ЗаписиИРК_изСпец @КодЗаявки
//      Marks the request's lines as ordered (Зак_ИРК = 1) or withdraws the mark (0).
//  source_podp_za @Роль, @Код_Цеха
//      The names offered for a signature role (1 Нач_компл … 7 Нач_ОПП) in a workshop, plant-wide names
//      included, in one column named after the role's column. Refuses a role outside 1…7.
//  xp_sort_nn @КодЗаявки, @ID, @Ном_пп
//      Moves the line to that number (clamped to 1…n) and renumbers the request's lines 1…n. Refuses
//      a line that is not in the request.
//  prov_add_Период_ТипОсн
//      Adds the missing averaging-period row (12 months) of every tooling type that has none.
//
// Arguments are integers; a text argument that reads as an integer is taken as one, and a fractional
// number is cut to a whole one, as the server converts them. A missing, extra, empty or non-integer
// argument is refused, and so is a number beyond 64 bits.
class StoredProcedures final : public EmbeddedProcedures
{
public:
    // sessionLogin: who is connected, as the server would record it; empty records no creator.
    explicit StoredProcedures(const QString& sessionLogin);

    bool has(const QString& name) const override;
    QStringList parameters(const QString& name) const override;
    ProcedureResult call(QSqlDatabase& db, const QString& name, const QVariantList& args) override;

    // The signature column of a role number (1 "Нач_компл" … 7 "Нач_ОПП"); empty outside 1…7.
    static QString signatureColumn(qint64 role);

private:
    using Body = std::function<ProcedureResult(QSqlDatabase& db, const QList<qint64>& args)>;
    struct Procedure
    {
        QStringList parameters;
        Body body = nullptr;
    };
    QHash<QString, Procedure> m_procedures;
    QString m_sessionLogin;
};

} // namespace embedded
