/*
 * Sets or clears the workshop approval mark of the request list's current row. BitBtn_utvClick
 * reads the approval and code from RequestOperations, asks, then runs the mark update together
 * with add_ЗаписиИРК_изСпец or del_ЗаписиИРК_изСпец in one transaction. Afterwards it refreshes
 * the request list, the lines and the current-request step. prov_utv is the guard that changing
 * commands call first, warning and returning true when the request is approved.
 */
#include "requests/approval.h"

#include "db/connection.h"
#include "requests/requestoperations.h"
#include "ui/messages.h"
#include "ui/services.h"

using namespace Qt::StringLiterals;

ApprovalCommand::ApprovalCommand(RequestOperations& requests, Connection& ADOConnection1)
    : m_requests(requests), m_connection(ADOConnection1)
{}

QString ApprovalCommand::warningText()
{
    // Three lines separated by a lone carriage return, without line feeds.
    return u"Заявка уже утверждена в цехе!\rИзменение невозможно!\rСначала нужно снять отметку об "
           "утверждении."_s;
}

QString ApprovalCommand::approveStatement(qint64 code)
{
    return u"update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=1 WHERE КодЗаявки = "_s + QString::number(code);
}

QString ApprovalCommand::withdrawStatement(qint64 code)
{
    return u"update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=0 WHERE КодЗаявки ="_s + QString::number(code);
}

bool ApprovalCommand::prov_utv()
{
    if (!m_requests.currentRequestApproved())
        return false;
    messages().inform(warningText(), u"Предупреждение"_s);
    return true;
}

void ApprovalCommand::BitBtn_utvClick()
{
    // Both values are read before the question, so the branch follows the row as last loaded, not
    // the database at this moment.
    const bool approved = m_requests.currentRequestApproved();
    const qint64 code = m_requests.currentRequestCode();
    const QString number = QString::number(code);
    if (!approved) {
        if (!messages().ask(u"Утвердить Заявку?"_s, QString(), QMessageBox::Information, QMessageBox::No))
            return;
        // Approving sets the mark before the records procedure runs; withdrawing deletes the
        // records first and clears the mark after, the reverse order.
        inTransaction(m_connection, [&] {
            m_connection.exec(approveStatement(code));
            m_connection.exec(u"exec add_ЗаписиИРК_изСпец "_s + number);
        });
    } else {
        if (!messages().ask(u"Снять отметку об утверждении?"_s, QString(), QMessageBox::Information,
                            QMessageBox::No))
            return;
        inTransaction(m_connection, [&] {
            m_connection.exec(u"exec del_ЗаписиИРК_изСпец "_s + number);
            m_connection.exec(withdrawStatement(code));
        });
    }
    // Reached only when the transaction committed; a DbError leaves this method before any
    // refresh, and a No answer returns before it too.
    m_requests.ToolButton3Click();
    m_requests.ToolButton_Ref_spClick();
    m_requests.MemTableEh_zaAfterScroll();
}
