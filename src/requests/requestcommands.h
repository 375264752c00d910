#pragma once

#include <QString>
#include <functional>

#include "session/unit1.h"

class Connection;
class RequestOperations;
class TDM;
class TForm_Izg;
class QWidget;

// "Новая заявка" and "Удалить" of the request toolbar.
class RequestCommands
{
public:
    // formIzg gives the manufacturer window, created on its first use and shared with the directory;
    // openToolingSearch shows the tooling search window; new requests belong to the user's workshop.
    RequestCommands(RequestOperations& requests, Connection& ADOConnection1, TDM& DM,
                    std::function<TForm_Izg&()> formIzg, std::function<void()> openToolingSearch,
                    const TTek_polz& user, QWidget* dialogParent);

    // Creates a request through the stored procedure add_Заявку; returns its КодЗаявки as the
    // database gives it (0 or less: none was created). Refreshes nothing, shows nothing.
    int add_za(int kod_c, int kod_izg);
    // New request for the user's workshop and a manufacturer picked in the manufacturer window.
    void ToolButton1Click();
    // Deletes the current request unless it is protected or approved, after a question.
    void ToolButton_del_zaClick();
    // Opens a fresh header editor on the current request unless it is approved; nothing opens for an
    // empty list.
    void ToolButton_RedClick();

    static QString deleteStatement(qint64 code);

private:
    RequestOperations& m_requests;
    Connection& m_connection;
    TDM& m_dm;
    std::function<TForm_Izg&()> m_formIzg;
    std::function<void()> m_openToolingSearch;
    TTek_polz m_user;
    QWidget* m_dialogParent;
};
