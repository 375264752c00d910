#pragma once

#include <QString>
#include <QtGlobal>

class Connection;
class DataGrid;
class Dataset;
class RequestOperations;

// "Добавить в заявку": turns the marked rows of the shortage grid into lines of the current request
// (the current row of the request list), one add_Заявка_Поз call per marked row.
//
// The calls of one command run in one transaction: when the database refuses one row, none is added,
// the marks stay, nothing is refreshed, and the server's text reaches the caller as DbError, so that
// pressing the button again cannot add the same tooling twice.
//
// Marked items that the request already holds are named in a question after the confirmation and
// before any call (addlines::confirmRepeats): added again, skipped, or the command cancelled with the
// marks kept. When skipping leaves nothing to send, a notice says so and the marks stay.
class AddToRequestCommand
{
public:
    // `shortageGrid` shows the loaded shortage list (its dataset has Код_Оснастки).
    AddToRequestCommand(Connection& connection, RequestOperations& requests, DataGrid& shortageGrid);

    // The whole command: the approval check, then add_sp(). Throws DbError.
    void BitBtn_add_zaClick();
    // The command after the approval check: the empty selection, the question, the repeated items,
    // the calls, the marks, the refresh, the notice and the request tab. Throws DbError.
    void add_sp();

    // The question that names the current request of a request list (empty places when it has none).
    static QString questionText(const Dataset& requestList);

private:
    Connection& m_connection;
    RequestOperations& m_requests;
    DataGrid& m_grid;
};
