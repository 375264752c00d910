#pragma once

#include "db/dataset.h"

#include <QList>
#include <QString>
#include <QtGlobal>
#include <optional>

class Connection;
class RequestOperations;

// Adding tooling items to the current request as lines: what the shortage tab's "Добавить в заявку"
// and the tooling search's "Копировать" share. The database makes each line from the request's key
// and the item's key (add_Заявка_Поз); nothing here checks the approval. Items that the request
// already holds are named in a question before anything is sent (confirmRepeats).
namespace addlines {

// A field of the request list's current row as text; empty when the list is closed, empty or has no
// such field.
QString currentText(const Dataset& requestList, const QString& field);
// КодЗаявки of the request list's current row; 0 when there is none.
qint64 currentRequestCode(const Dataset& requestList);

// The command text of one line: "exec add_Заявка_Поз <request>,<item>".
QString addLineStatement(qint64 requestCode, qint64 toolingCode);

// Sends one add_Заявка_Поз per row of `items` (each row made current and its Код_Оснастки read), in
// the order given, all in one transaction. When the database refuses one row, none of them is added
// and the DbError reaches the caller, so that trying again cannot add an item twice. Afterwards the
// current row of `items` is the last row sent.
void addRows(Connection& connection, qint64 requestCode, Dataset& items, const QList<Dataset::RowId>& rows);

// The statement that reads the tooling items a request holds as lines.
QString requestItemsStatement(qint64 requestCode);

// The rows of `items` (each with Код_Оснастки and Обозначение) to send to the current request of
// `requestList`. The request's lines are read anew (requestItemsStatement), so that lines added
// meanwhile from another workplace count as well. When no row's item is among them, every row is
// sent and nothing is asked. Otherwise one question names them, "Уже есть в заявке №<n>: <Обозначение>,
// …" and "Добавить их ещё раз?" (ten names at most, then how many more), with:
//  - "Добавить ещё раз" (Yes): every row;
//  - "Пропустить" (No, the default): the rows whose item is not there yet, possibly none;
//  - "Отмена" (Cancel, also Escape): nothing, as std::nullopt.
// Throws DbError.
std::optional<QList<Dataset::RowId>> confirmRepeats(Connection& connection, const Dataset& requestList,
                                                    const Dataset& items, const QList<Dataset::RowId>& rows);
// The notice when the rows skipped were all the rows: nothing is sent.
void reportNothingNew(const Dataset& requestList);

// The main window after lines were added to a request: the request list re-read on its current
// request, the lines reopened, the current-request step, and the list located on the request.
// Throws DbError.
void refreshAfterAdding(RequestOperations& requests, qint64 requestCode);

} // namespace addlines
