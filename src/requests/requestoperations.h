#pragma once

#include <QtGlobal>

class Dataset;

// The operations of the main window that other windows call after they have changed requests or
// lines (the request tab implements them; the main window hands them out). Each may throw DbError;
// only the outermost user action shows it.
class RequestOperations
{
public:
    virtual ~RequestOperations() = default;

    // The request list (MemTableEh_za): its current row is the current request.
    virtual Dataset& requestList() = 0;
    // The lines of the current request (ADODataSet_za_sp).
    virtual Dataset& lines() = 0;

    // The approval check: true (after its warning) when the current request is approved.
    virtual bool prov_utv() = 0;
    // Re-read the request list and return to the current request.
    virtual void ToolButton3Click() = 0;
    // The current-request step: re-read the current request's lines, set their editability and the
    // approval button's caption.
    virtual void MemTableEh_zaAfterScroll() = 0;
    // Close and reopen the lines with their present statement.
    virtual void reopenLines() = 0;
    // Locate the request list on a КодЗаявки (the step runs when the row changes); a code that no
    // row has leaves the list where it is.
    virtual void locateRequest(qint64 code) = 0;
    // Bring the request tab (the first tab of the main window) to the front.
    virtual void showRequestTab() = 0;
};
