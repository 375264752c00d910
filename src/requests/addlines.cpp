/*
 * Turns a selection of tooling rows into lines of the current request. confirmRepeats reads the
 * request's lines from the database and splits the chosen rows into new and already held items.
 * Only when some are held does it ask which rows to keep. addRows then sends one add_Заявка_Поз
 * per kept row inside a single transaction, and refreshAfterAdding re-reads the main window.
 * currentRequestCode and currentText read the request list's current row and fall back to 0 or an
 * empty string instead of failing.
 */
#include "requests/addlines.h"

#include "db/connection.h"
#include "requests/requestoperations.h"
#include "ui/messages.h"
#include "ui/services.h"

#include <QSet>

using namespace Qt::StringLiterals;

namespace addlines {

// The field is tested with fieldIndex rather than requireField, so a missing column gives an empty
// string instead of an error.
QString currentText(const Dataset& requestList, const QString& field)
{
    return requestList.isOpen() && !requestList.isEmpty() && requestList.fieldIndex(field) >= 0
               ? requestList.text(field)
               : QString();
}

// A result of 0 flows unchanged into requestItemsStatement and addLineStatement; nothing in this
// file rejects it.
qint64 currentRequestCode(const Dataset& requestList)
{
    return requestList.isOpen() && !requestList.isEmpty() && requestList.fieldIndex(u"КодЗаявки"_s) >= 0
               ? requestList.value(u"КодЗаявки"_s).toLongLong()
               : 0;
}

// Both keys are formatted by QString::number and joined without quoting; e.g. request 57 and item
// 1203 give "exec add_Заявка_Поз 57,1203".
QString addLineStatement(qint64 requestCode, qint64 toolingCode)
{
    return u"exec add_Заявка_Поз "_s + QString::number(requestCode) + u","_s + QString::number(toolingCode);
}

void addRows(Connection& connection, qint64 requestCode, Dataset& items, const QList<Dataset::RowId>& rows)
{
    // An exception thrown by exec inside the lambda leaves inTransaction, which is how one refused
    // row undoes the rows sent before it.
    inTransaction(connection, [&] {
        for (Dataset::RowId row : rows) {
            // value reads only the current row, so each bookmark is made current first; this is
            // why items is taken non-const.
            items.gotoBookmark(row);
            connection.exec(addLineStatement(requestCode, items.value(u"Код_Оснастки"_s).toLongLong()));
        }
    });
}

// Only Код_Оснастки is selected, the one column itemsOfRequest reads, and it comes from the view
// rather than the lines table.
QString requestItemsStatement(qint64 requestCode)
{
    return u"SELECT Код_Оснастки FROM dbo.View_Заявки_сп WHERE КодЗаявки = "_s + QString::number(requestCode);
}

namespace {

// Caps the names listed in the repeat question; with 13 repeats, 10 names are listed and then " и
// ещё 3".
constexpr int namesShown = 10;

// A set, so an item that sits on several lines of the request counts once, and each lookup in
// confirmRepeats is a hash lookup.
QSet<qint64> itemsOfRequest(Connection& connection, qint64 requestCode)
{
    QSet<qint64> result;
    for (const QVariantList& row : connection.query(requestItemsStatement(requestCode)).rows)
        result.insert(row.value(0).toLongLong());
    return result;
}

// A single name gets the singular question ("её"); any larger count gets the plural ("их").
QString repeatQuestion(const QString& requestNumber, const QStringList& names)
{
    QStringList shown = names.mid(0, namesShown);
    QString list = shown.join(u", "_s);
    if (names.size() > namesShown)
        list += u" и ещё %1"_s.arg(names.size() - namesShown);
    return u"Уже есть в заявке №"_s + requestNumber + u": "_s + list + u"\n"_s +
           (names.size() == 1 ? u"Добавить её ещё раз?"_s : u"Добавить их ещё раз?"_s);
}

} // namespace

std::optional<QList<Dataset::RowId>> confirmRepeats(Connection& connection, const Dataset& requestList,
                                                    const Dataset& items, const QList<Dataset::RowId>& rows)
{
    // The lines are read before any row is examined, so a failing query throws DbError out of
    // confirmRepeats before a question is shown.
    const QSet<qint64> present = itemsOfRequest(connection, currentRequestCode(requestList));
    // Column indexes are resolved once; valueAt and textAt then read by position without moving
    // the current row, which lets items stay const.
    const int item = items.requireField(u"Код_Оснастки"_s);
    const int designation = items.requireField(u"Обозначение"_s);
    QList<Dataset::RowId> fresh;
    QStringList repeated;
    for (Dataset::RowId row : rows) {
        const int position = items.positionOf(row);
        const qint64 code = items.valueAt(position, item).toLongLong();
        if (!present.contains(code)) {
            fresh.append(row);
            continue;
        }
        const QString name = items.textAt(position, designation);
        // An empty Обозначение falls back to the code, e.g. "код 1203", so every repeated row
        // still has a name in the question.
        repeated.append(name.isEmpty() ? u"код %1"_s.arg(code) : name);
    }
    // No repeats means the rows come back as given and in order, which includes an empty rows
    // list.
    if (repeated.isEmpty())
        return rows;
    const Message question{repeatQuestion(currentText(requestList, u"НомерЗаявки"_s), repeated),
                           QString(),
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           QMessageBox::Warning,
                           QMessageBox::No,
                           {{QMessageBox::Yes, u"Добавить ещё раз"_s},
                            {QMessageBox::No, u"Пропустить"_s},
                            {QMessageBox::Cancel, u"Отмена"_s}}};
    // Any answer other than Yes or No becomes std::nullopt; No when every row was repeated returns
    // an empty list, the case reportNothingNew describes.
    switch (messages().show(question)) {
    case QMessageBox::Yes:
        return rows;
    case QMessageBox::No:
        return fresh;
    default:
        return std::nullopt;
    }
}

void reportNothingNew(const Dataset& requestList)
{
    messages().inform(u"Ничего не добавлено: вся выбранная оснастка уже есть в заявке №"_s +
                          currentText(requestList, u"НомерЗаявки"_s) + u"."_s,
                      u"Предупреждение"_s);
}

// The steps run in this order; an exception from one of them skips every step after it, including
// locating requestCode.
void refreshAfterAdding(RequestOperations& requests, qint64 requestCode)
{
    requests.ToolButton3Click();
    requests.reopenLines();
    requests.MemTableEh_zaAfterScroll();
    requests.locateRequest(requestCode);
}

} // namespace addlines
