#pragma once

#include <QString>

class Connection;
class RequestOperations;

// Approval by the workshop: the approve/withdraw command of the request toolbar and the approval
// check that the commands which change a request run first. Both judge by the request list's
// current row as it was last loaded.
class ApprovalCommand
{
public:
    ApprovalCommand(RequestOperations& requests, Connection& ADOConnection1);

    // True, after its warning, when the current request is approved: the caller must stop.
    bool prov_utv();
    // Approves a request that is not approved, or withdraws the approval of one that is, after a
    // question. Each pair of statements runs in one transaction: a failure leaves the request as
    // it was and refreshes nothing.
    void BitBtn_utvClick();

    static QString warningText();
    static QString approveStatement(qint64 code);
    static QString withdrawStatement(qint64 code);

private:
    RequestOperations& m_requests;
    Connection& m_connection;
};
