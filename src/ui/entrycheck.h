#pragma once

#include "db/fieldkind.h"

#include <QList>
#include <QString>

class QWidget;

// What an editor checks before it writes anything: that every bound field holds a value of its kind
// (a number where a number belongs, a date where a date belongs) and that required fields are filled.
// Bound fields keep text that does not parse on screen without writing it, so a save without this
// check would store the old value while the screen shows the new text.
namespace ui {

// The message for a text that is no value of a field's kind, naming the field by its caption.
QString kindProblem(const QString& label, const QString& text, FieldKind kind);

struct EntryField
{
    QWidget* control = nullptr; // a DbLineEdit or a DateField
    QString label;              // the caption the user sees beside it
    bool required = false;
};

// The first problem, as a message that names the field; empty when every field can be written.
QString entryProblem(const QList<EntryField>& fields);

// Shows the first problem as a warning, puts the keyboard focus into its field and returns false;
// true when there is none.
bool checkEntries(const QList<EntryField>& fields);

// Shows a problem with an entry as the editors' warning (title "Предупреждение", OK).
void warnAboutEntry(const QString& problem);

} // namespace ui
