#pragma once

#include "db/dataset.h"

#include <QtGlobal>
#include <functional>


// The operations of the request tab that the commands and the other windows call before and after
// they change requests or lines. The request tab implements them. Each may throw DbError; only the
// outermost user action shows it.
class RequestOperations
{
public:
    virtual ~RequestOperations() = default;

    // The request list (MemTableEh_za): its current row is the current request.
    virtual Dataset& requestList() = 0;
    // The lines of the current request (ADODataSet_za_sp).
    virtual Dataset& lines() = 0;

    // The current request's КодЗаявки (0 when the list is empty) and its approval mark, as the list
    // last loaded them.
    virtual qint64 currentRequestCode() const = 0;
    virtual bool currentRequestApproved() const = 0;

    // The approval check: true (after its warning) when the current request is approved.
    virtual bool prov_utv() = 0;
    // Re-read the request list and return to the current request.
    virtual void ToolButton3Click() = 0;
    // Save a pending line edit, re-read the lines and run the current-request step, back on the
    // current line.
    virtual void ToolButton_Ref_spClick() = 0;
    // The current-request step: re-read the current request's lines, set their editability and the
    // approval button's caption.
    virtual void MemTableEh_zaAfterScroll() = 0;
    // Close and reopen the lines with their present statement.
    virtual void reopenLines() = 0;
    // Save a pending line edit, re-read the lines and return to the current line (no step).
    virtual void BitBtn1Click() = 0;
    // Close and reopen the request list (the step runs for its first row).
    virtual void reopenRequestList() = 0;
    // Locate the request list on a КодЗаявки (the step runs when the row changes); a code that no
    // row has leaves the list where it is.
    virtual void locateRequest(qint64 code) = 0;
    // Move the request list as the record navigator would (the step runs when the row changes).
    virtual void moveRequestList(const std::function<void()>& move) = 0;
    // Bring the request tab (the first tab of the main window) to the front.
    virtual void showRequestTab() = 0;
    // Give the keyboard focus to the request grid.
    virtual void focusRequestList() = 0;

    // The line commands: edit the current line in the line editor, delete the current line. Both do
    // nothing when the request has no lines.
    virtual void ToolButton_red_spClick() = 0;
    virtual void ToolButton_del_spClick() = 0;
};

// The key rule of a lines grid with in-place editing (the request tab's and the header editor's):
// Enter, Up and Down save a line that is being edited and re-read the lines; the key then takes its
// ordinary effect in the grid (false: not consumed).
inline bool linesGridKeyDown(RequestOperations& requests, int key)
{
    const bool savingKey = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Up || key == Qt::Key_Down;
    if (savingKey && requests.lines().isEditing())
        requests.BitBtn1Click();
    return false;
}
