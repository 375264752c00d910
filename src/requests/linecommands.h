#pragma once

#include "session/unit1.h"

#include <QString>

class Connection;
class RequestOperations;
class TForm_za_sp_R;

// Editing and deleting the current line of the request tab's lines. The header editor's line
// toolbar offers both; with no current line (a request without lines) both do nothing.
class LineCommands
{
public:
    LineCommands(RequestOperations& requests, Connection& ADOConnection1, TForm_za_sp_R& Form_za_sp_R,
                 const TTek_polz& user);

    // Opens the line editor on the current line. Users without Призн_ОПП are refused an approved
    // request by the approval check; planners edit the purchasing data of approved requests too.
    void ToolButton_red_spClick();
    // Deletes the current line after the approval check (for everybody) and a question; the line
    // above it is current afterwards. Nothing renumbers the other lines.
    void ToolButton_del_spClick();

    static QString deleteStatement(qint64 id);

private:
    RequestOperations& m_requests;
    Connection& m_connection;
    TForm_za_sp_R& m_editor;
    TTek_polz m_user;
};
