#pragma once

#include <QHash>
#include <QPair>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class Connection;
struct TTek_polz;

// The unapproved requests that already hold a tooling item as a line, per item and workshop, so
// that the shortage list can flag an item before the planner marks it again. Read with the list, by
// one statement over the views of the request list and its lines (no object of its own in the
// database), for the user's role: every workshop for planning and administration, otherwise the
// user's own.
class PendingRequests
{
public:
    static QString statement(const TTek_polz& user);

    // Reads them anew; throws DbError and then holds nothing.
    void read(Connection& connection, const TTek_polz& user);
    void clear() { m_numbers.clear(); }

    // The numbers of the unapproved requests of `workshop` that hold `item`, by year and number,
    // each once; empty when there are none.
    QStringList numbers(qint64 item, qint64 workshop) const { return m_numbers.value({item, workshop}); }
    // The tool tip that names them: "Уже есть в неутверждённой заявке цеха №2", or with several
    // "… в неутверждённых заявках цеха №2, №5".
    static QString toolTip(const QStringList& numbers);

private:
    QHash<QPair<qint64, qint64>, QStringList> m_numbers;
};
