#include "requests/approval.h"

#include "db/connection.h"
#include "requests/requestoperations.h"
#include "ui/messages.h"
#include "ui/services.h"

ApprovalCommand::ApprovalCommand(RequestOperations& requests, Connection& ADOConnection1)
    : m_requests(requests), m_connection(ADOConnection1)
{}

QString ApprovalCommand::warningText()
{
    // Three lines separated by a lone carriage return, without line feeds.
    return QStringLiteral(
        "Заявка уже утверждена в цехе!\rИзменение невозможно!\rСначала нужно снять отметку об "
        "утверждении.");
}

QString ApprovalCommand::approveStatement(qint64 code)
{
    return QStringLiteral("update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=1 WHERE КодЗаявки = ") +
           QString::number(code);
}

QString ApprovalCommand::withdrawStatement(qint64 code)
{
    return QStringLiteral("update  dbo.Заявки_ИРК set ЗаявкаУтвЦехом=0 WHERE КодЗаявки =") +
           QString::number(code);
}

bool ApprovalCommand::prov_utv()
{
    if (!m_requests.currentRequestApproved())
        return false;
    messages().inform(warningText(), QStringLiteral("Предупреждение"));
    return true;
}

void ApprovalCommand::BitBtn_utvClick()
{
    const bool approved = m_requests.currentRequestApproved();
    const qint64 code = m_requests.currentRequestCode();
    const QString number = QString::number(code);
    if (!approved) {
        if (!messages().ask(QStringLiteral("Утвердить Заявку?"), QString(), QMessageBox::Information,
                            QMessageBox::No))
            return;
        inTransaction(m_connection, [&] {
            m_connection.exec(approveStatement(code));
            m_connection.exec(QStringLiteral("exec add_ЗаписиИРК_изСпец ") + number);
        });
    } else {
        if (!messages().ask(QStringLiteral("Снять отметку об утверждении?"), QString(),
                            QMessageBox::Information, QMessageBox::No))
            return;
        inTransaction(m_connection, [&] {
            m_connection.exec(QStringLiteral("exec del_ЗаписиИРК_изСпец ") + number);
            m_connection.exec(withdrawStatement(code));
        });
    }
    m_requests.ToolButton3Click();
    m_requests.ToolButton_Ref_spClick();
    m_requests.MemTableEh_zaAfterScroll();
}
