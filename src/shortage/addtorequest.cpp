#include "shortage/addtorequest.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "requests/requestoperations.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/services.h"

using namespace Qt::StringLiterals;

namespace {

// A field of the current request as text; a closed or empty list gives empty places.
QString currentText(const Dataset& list, const QString& field)
{
    return list.isOpen() && list.fieldIndex(field) >= 0 ? list.text(field) : QString();
}

qint64 currentCode(const Dataset& list)
{
    return list.isOpen() && list.fieldIndex(u"КодЗаявки"_s) >= 0 ? list.value(u"КодЗаявки"_s).toLongLong()
                                                                 : 0;
}

} // namespace

AddToRequestCommand::AddToRequestCommand(Connection& connection, RequestOperations& requests,
                                         DataGrid& shortageGrid)
    : m_connection(connection), m_requests(requests), m_grid(shortageGrid)
{}

void AddToRequestCommand::BitBtn_add_zaClick()
{
    if (m_requests.prov_utv())
        return;
    add_sp();
}

QString AddToRequestCommand::questionText(const Dataset& requestList)
{
    return u"Добавить выбранную оснастку в заявку №"_s + currentText(requestList, u"НомерЗаявки"_s) +
           u" Цеха "_s + currentText(requestList, u"Цех"_s) + u" от "_s +
           currentText(requestList, u"ДатаЗаявки"_s) + u" Изготовитель "_s +
           currentText(requestList, u"Цех_Изг"_s) + u"?"_s;
}

QString AddToRequestCommand::callStatement(qint64 requestCode, qint64 toolingCode)
{
    return u"exec add_Заявка_Поз "_s + QString::number(requestCode) + u","_s + QString::number(toolingCode);
}

void AddToRequestCommand::add_sp()
{
    const QList<Dataset::RowId> marked = m_grid.markedRowIds();
    if (marked.isEmpty()) {
        messages().inform(u"Ничего не выбрано!"_s, u"Предупреждение"_s);
        return;
    }
    Dataset& requestList = m_requests.requestList();
    if (!messages().ask(questionText(requestList), QString(), QMessageBox::Information, QMessageBox::No))
        return;
    const qint64 requestCode = currentCode(requestList);
    if (requestCode == 0)
        return;

    Dataset& shortage = *m_grid.dataset();
    inTransaction(m_connection, [&] {
        for (Dataset::RowId row : marked) {
            shortage.gotoBookmark(row);
            m_connection.exec(callStatement(requestCode, shortage.value(u"Код_Оснастки"_s).toLongLong()));
        }
    });
    m_grid.clearMarks();

    m_requests.ToolButton3Click();
    m_requests.reopenLines();
    m_requests.MemTableEh_zaAfterScroll();
    m_requests.locateRequest(requestCode);
    messages().inform(u"Заявка обновлена!"_s, QString());
    m_requests.showRequestTab();
}
