/*
 * Carries out the request toolbar's create, delete and edit actions. Creating a request calls the
 * stored procedure add_Заявку, then re-reads the request list and the lines and moves the list to
 * the new code. Deleting and editing first pass the approval check. Every move of the request list
 * goes through RequestOperations, so the current-request step follows each change of row.
 */
#include "requests/requestcommands.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "reference/datamodule.h"
#include "reference/form_izg.h"
#include "requests/form_red_za.h"
#include "requests/requestoperations.h"
#include "ui/messages.h"
#include "ui/modalrunner.h"
#include "ui/services.h"

using namespace Qt::StringLiterals;

RequestCommands::RequestCommands(RequestOperations& requests, Connection& ADOConnection1, TDM& DM,
                                 std::function<TForm_Izg&()> formIzg, std::function<void()> openToolingSearch,
                                 const TTek_polz& user, QWidget* dialogParent)
    : m_requests(requests), m_connection(ADOConnection1), m_dm(DM), m_formIzg(std::move(formIzg)),
      m_openToolingSearch(std::move(openToolingSearch)), m_user(user), m_dialogParent(dialogParent)
{}

QString RequestCommands::deleteStatement(qint64 code)
{
    return u"delete from dbo.Заявки_ИРК where КодЗаявки="_s + QString::number(code);
}

// The procedure's return value is taken as the new КодЗаявки, with no check here.
int RequestCommands::add_za(int kod_c, int kod_izg)
{
    const ProcedureResult result = m_connection.callProcedure(
        u"dbo.add_Заявку"_s, {{u"@Код_Цеха"_s, kod_c}, {u"@КодИзготовителя"_s, kod_izg}});
    return result.returnValue;
}

void RequestCommands::ToolButton1Click()
{
    TForm_Izg& picker = m_formIzg();
    picker.setUpAsPicker();
    int manufacturer = 0;
    // If the picker is closed with OK on an empty manufacturer list, it counts as no choice, and
    // the manufacturer stays 0.
    const bool picked = modalRunner().run(picker) == QDialog::Accepted && !m_dm.ADODataSet_Izg.isEmpty();
    if (picked) {
        manufacturer = m_dm.ADODataSet_Izg.value(u"Код_Цеха_Изг"_s).toInt();
    } else if (!messages().ask(u"Создать заявку?"_s, QString(), QMessageBox::Information, QMessageBox::No)) {
        // Without a chosen manufacturer a request is created only after this question.
        return;
    }

    // When nothing was picked and the question was answered yes, 0 is passed as the manufacturer
    // code.
    const int code = add_za(m_user.КодЦеха, manufacturer);
    if (code > 0)
        messages().inform(u"Заявка создана!"_s, QString());

    // The refresh runs whatever add_za returned. With a code that no row has, locateRequest leaves
    // the list where the refresh put it.
    m_requests.ToolButton3Click();
    m_requests.reopenLines();
    m_requests.MemTableEh_zaAfterScroll();
    m_requests.locateRequest(code);
    m_requests.focusRequestList();
}

void RequestCommands::ToolButton_del_zaClick()
{
    const Dataset& list = m_requests.requestList();
    // A current row marked no_del blocks the deletion silently, before the approval check and the
    // question.
    if (list.isOpen() && !list.isEmpty() && list.value(u"no_del"_s).toBool())
        return;
    if (m_requests.prov_utv())
        return;
    if (!messages().ask(u"Удалить заявку?"_s, u"Удаление"_s, QMessageBox::Critical, QMessageBox::Yes))
        return;

    const qint64 code = m_requests.currentRequestCode();
    // The move goes through moveRequestList, so the current-request step runs for the row above.
    // That row's code is kept so the list can return to it after the deleted request is gone and
    // the list is reopened.
    m_requests.moveRequestList([this] { m_requests.requestList().prior(); });
    const qint64 shownAfterwards = m_requests.currentRequestCode();

    m_connection.exec(deleteStatement(code));
    m_requests.reopenRequestList();
    m_requests.locateRequest(shownAfterwards);
}

void RequestCommands::ToolButton_RedClick()
{
    if (m_requests.prov_utv())
        return;
    const Dataset& list = m_requests.requestList();
    if (!list.isOpen() || list.isEmpty())
        return;
    const qint64 code = m_requests.currentRequestCode();
    // A fresh window at every opening, so that it starts from its layout.
    TForm_Red_za editor(m_dm, m_connection, m_requests, m_openToolingSearch, m_dialogParent);
    editor.openHeader(code);
    modalRunner().run(editor);
}
