#include "requests/requestcommands.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "reference/datamodule.h"
#include "reference/form_izg.h"
#include "requests/requestoperations.h"
#include "ui/messages.h"
#include "ui/modalrunner.h"
#include "ui/services.h"

RequestCommands::RequestCommands(RequestOperations& requests, Connection& ADOConnection1, TDM& DM,
                                 std::function<TForm_Izg&()> formIzg, const TTek_polz& user)
    : m_requests(requests), m_connection(ADOConnection1), m_dm(DM), m_formIzg(std::move(formIzg)), m_user(user)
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

    const int code = add_za(m_user.КодЦеха, manufacturer);
    if (code > 0)
        messages().inform(QStringLiteral("Заявка создана!"), QString());

    m_requests.ToolButton3Click();
    m_requests.reopenLines();
    m_requests.MemTableEh_zaAfterScroll();
    m_requests.locateRequest(code);
    m_requests.focusRequestList();
}

void RequestCommands::ToolButton_del_zaClick()
{
    const Dataset& list = m_requests.requestList();
    if (list.isOpen() && !list.isEmpty() && list.value(QStringLiteral("no_del")).toBool())
        return;
    if (m_requests.prov_utv())
        return;
    if (!messages().ask(QStringLiteral("Удалить заявку?"), QStringLiteral("Удаление"), QMessageBox::Critical,
                        QMessageBox::Yes))
        return;

    const qint64 code = m_requests.currentRequestCode();
    m_requests.moveRequestList([this] { m_requests.requestList().prior(); });
    const qint64 shownAfterwards = m_requests.currentRequestCode();

    m_connection.exec(deleteStatement(code));
    m_requests.reopenRequestList();
    m_requests.locateRequest(shownAfterwards);
}
