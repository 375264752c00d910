#include "requests/addlines.h"

#include "db/connection.h"
#include "requests/requestoperations.h"

using namespace Qt::StringLiterals;

namespace addlines {

QString currentText(const Dataset& requestList, const QString& field)
{
    return requestList.isOpen() && !requestList.isEmpty() && requestList.fieldIndex(field) >= 0
               ? requestList.text(field)
               : QString();
}

qint64 currentRequestCode(const Dataset& requestList)
{
    return requestList.isOpen() && !requestList.isEmpty() && requestList.fieldIndex(u"КодЗаявки"_s) >= 0
               ? requestList.value(u"КодЗаявки"_s).toLongLong()
               : 0;
}

QString addLineStatement(qint64 requestCode, qint64 toolingCode)
{
    return u"exec add_Заявка_Поз "_s + QString::number(requestCode) + u","_s + QString::number(toolingCode);
}

void addRows(Connection& connection, qint64 requestCode, Dataset& items, const QList<Dataset::RowId>& rows)
{
    inTransaction(connection, [&] {
        for (Dataset::RowId row : rows) {
            items.gotoBookmark(row);
            connection.exec(addLineStatement(requestCode, items.value(u"Код_Оснастки"_s).toLongLong()));
        }
    });
}

void refreshAfterAdding(RequestOperations& requests, qint64 requestCode)
{
    requests.ToolButton3Click();
    requests.reopenLines();
    requests.MemTableEh_zaAfterScroll();
    requests.locateRequest(requestCode);
}

} // namespace addlines
