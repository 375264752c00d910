/*
 * Runs the two line-toolbar actions on the request tab's current line. Editing passes the line's
 * ID and tooling code to the shared line editor and shows it modally. Deleting removes the row by
 * ID, reopens the lines, reruns the current-request step and then returns to the row that was
 * above the deleted one.
 */
#include "requests/linecommands.h"

#include "db/connection.h"
#include "db/dataset.h"
#include "requests/form_za_sp_r.h"
#include "requests/requestoperations.h"
#include "ui/messages.h"
#include "ui/modalrunner.h"
#include "ui/services.h"

using namespace Qt::StringLiterals;

namespace {

// A current row exists only in an open dataset with at least one row, so its ID can be read.
bool hasCurrentLine(const Dataset& lines)
{
    return lines.isOpen() && !lines.isEmpty();
}

} // namespace

LineCommands::LineCommands(RequestOperations& requests, Connection& ADOConnection1,
                           TForm_za_sp_R& Form_za_sp_R, const TTek_polz& user)
    : m_requests(requests), m_connection(ADOConnection1), m_editor(Form_za_sp_R), m_user(user)
{}

QString LineCommands::deleteStatement(qint64 id)
{
    return u"delete from dbo.Заявки_ИРК_специф where id="_s + QString::number(id);
}

void LineCommands::ToolButton_red_spClick()
{
    Dataset& lines = m_requests.lines();
    if (!hasCurrentLine(lines))
        return;
    if (!m_user.Призн_ОПП && m_requests.prov_utv())
        return;
    m_editor.openLine(lines.value(u"ID"_s).toLongLong(), lines.value(u"Код_Оснастки"_s).toLongLong());
    modalRunner().run(m_editor);
}

void LineCommands::ToolButton_del_spClick()
{
    Dataset& lines = m_requests.lines();
    if (!hasCurrentLine(lines))
        return;
    if (m_requests.prov_utv())
        return;
    if (!messages().ask(u"Удалить запись?"_s, u"Удаление"_s, QMessageBox::Critical, QMessageBox::Yes))
        return;
    const qint64 id = lines.value(u"ID"_s).toLongLong();
    // The row above is read before the delete, because reopening the lines loses the current
    // position.
    lines.prior();
    const QVariant shownAfterwards = lines.value(u"ID"_s);
    m_connection.exec(deleteStatement(id));
    m_requests.reopenLines();
    m_requests.MemTableEh_zaAfterScroll();
    lines.locate(u"ID"_s, shownAfterwards);
}
