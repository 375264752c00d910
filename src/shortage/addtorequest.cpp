/*
 * Adds the marked rows of the shortage grid to the current request: BitBtn_add_zaClick stops when
 * prov_utv returns true, and add_sp then checks the selection, asks, resolves repeated items,
 * sends the rows and refreshes the request. Every early return leaves the marks in place; they are
 * cleared only after addRows has returned.
 */
#include "shortage/addtorequest.h"

#include "db/dataset.h"
#include "requests/addlines.h"
#include "requests/requestoperations.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/services.h"

using namespace Qt::StringLiterals;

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
    using addlines::currentText;
    return u"Добавить выбранную оснастку в заявку №"_s + currentText(requestList, u"НомерЗаявки"_s) +
           u" Цеха "_s + currentText(requestList, u"Цех"_s) + u" от "_s +
           currentText(requestList, u"ДатаЗаявки"_s) + u" Изготовитель "_s +
           currentText(requestList, u"Цех_Изг"_s) + u"?"_s;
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
    // A zero code means no current request; the user has already answered the question, so the
    // command ends without another message.
    const qint64 requestCode = addlines::currentRequestCode(requestList);
    if (requestCode == 0)
        return;

    // An empty optional means the user cancelled in the repeats question; an empty list means
    // every marked item was skipped.
    const auto rows = addlines::confirmRepeats(m_connection, requestList, *m_grid.dataset(), marked);
    if (!rows)
        return;
    if (rows->isEmpty()) {
        addlines::reportNothingNew(requestList);
        return;
    }

    addlines::addRows(m_connection, requestCode, *m_grid.dataset(), *rows);
    m_grid.clearMarks();
    addlines::refreshAfterAdding(m_requests, requestCode);
    messages().inform(u"Заявка обновлена!"_s, QString());
    m_requests.showRequestTab();
}
