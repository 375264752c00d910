#include "requestcommands.h"

#include "app/unit1.h"
#include "db/connection.h"
#include "reference/datamodule.h"
#include "reference/form_izg.h"
#include "requests/approval.h"
#include "requests/requeststab.h"
#include "ui/datagrid.h"
#include "ui/messages.h"
#include "ui/modalrunner.h"
#include "ui/services.h"

RequestCommands::RequestCommands(RequestsTab& requests, ApprovalCommand& approval, Connection& ADOConnection1,
                                 TDM& DM, std::function<TForm_Izg&()> formIzg)
    : m_requests(requests), m_approval(approval), m_connection(ADOConnection1), m_dm(DM),
      m_formIzg(std::move(formIzg))
{}

QString RequestCommands::deleteStatement(qint64 code)
{
    return QStringLiteral("delete from dbo.Заявки_ИРК where КодЗаявки=") + QString::number(code);
}

int RequestCommands::add_za(int kod_c, int kod_izg)
{
    const ProcedureResult result = m_connection.callProcedure(
        QStringLiteral("dbo.add_Заявку"),
        {{QStringLiteral("@Код_Цеха"), kod_c}, {QStringLiteral("@КодИзготовителя"), kod_izg}});
    return result.returnValue;
}

void RequestCommands::ToolButton1Click()
{
    TForm_Izg& picker = m_formIzg();
    picker.setUpAsPicker();
    int manufacturer = 0;
    if (modalRunner().run(picker) == QDialog::Accepted) {
        manufacturer = m_dm.ADODataSet_Izg.value(QStringLiteral("Код_Цеха_Изг")).toInt();
    } else if (!messages().ask(QStringLiteral("Создать заявку?"), QString(), QMessageBox::Information,
                               QMessageBox::No)) {
        return;
    }

    const int code = add_za(Tek_polz().КодЦеха, manufacturer);
    if (code > 0)
        messages().inform(QStringLiteral("Заявка создана!"), QString());

    m_requests.ToolButton3Click();
    m_requests.reopenLines();
    m_requests.MemTableEh_zaAfterScroll();
    m_requests.locateRequest(code);
    m_requests.DBGridEh_za->setFocus();
}

void RequestCommands::ToolButton_del_zaClick()
{
    if (m_requests.MemTableEh_za.isOpen() && !m_requests.MemTableEh_za.isEmpty() &&
        m_requests.MemTableEh_za.value(QStringLiteral("no_del")).toBool())
        return;
    if (m_approval.prov_utv())
        return;
    if (!messages().ask(QStringLiteral("Удалить заявку?"), QStringLiteral("Удаление"), QMessageBox::Critical,
                        QMessageBox::Yes))
        return;

    const qint64 code = m_requests.currentRequestCode();
    m_requests.moveRequestList([this] { m_requests.MemTableEh_za.prior(); });
    const qint64 shownAfterwards = m_requests.currentRequestCode();

    m_connection.exec(deleteStatement(code));
    m_requests.reopenRequestList();
    m_requests.locateRequest(shownAfterwards);
}
