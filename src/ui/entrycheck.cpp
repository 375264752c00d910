/*
 * Turns the state of bound editors into a warning message. problemOf checks one EntryField,
 * entryProblem returns the first problem in list order, and checkEntries shows that problem and
 * moves the focus to its control. For a required field, emptiness is reported before a wrong kind.
 */
#include "ui/entrycheck.h"

#include "ui/boundcontrols.h"
#include "ui/datefield.h"
#include "ui/messages.h"
#include "ui/services.h"

#include <QLineEdit>

using namespace Qt::StringLiterals;

namespace ui {

QString kindProblem(const QString& label, const QString& text, FieldKind kind)
{
    // Only numeric and date kinds get a message about the expected form; Boolean and Text fall
    // through to the general message below. For example, ("Сумма", "12a", Integer) names the field
    // and quotes "12a".
    switch (kind) {
    case FieldKind::Integer:
        return u"В поле «%1» должно быть целое число, а не «%2»."_s.arg(label, text);
    case FieldKind::Number:
        return u"В поле «%1» должно быть число, а не «%2»."_s.arg(label, text);
    case FieldKind::Date:
    case FieldKind::DateTime:
        return u"В поле «%1» должна быть дата в виде дд.мм.гггг, а не «%2»."_s.arg(label, text);
    case FieldKind::Boolean:
    case FieldKind::Text:
        break;
    }
    return u"Значение «%2» не подходит для поля «%1»."_s.arg(label, text);
}

// Uses the same warning box that checkEntries shows.
void warnAboutEntry(const QString& problem)
{
    messages().show({problem, u"Предупреждение"_s, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok});
}

namespace {

QString problemOf(const EntryField& entry)
{
    // A control that is neither a DbLineEdit nor a DateField, including a null one, yields no
    // problem.
    if (const auto* edit = qobject_cast<const DbLineEdit*>(entry.control)) {
        const QString text = edit->text();
        // Text made only of blanks counts as empty for a required field.
        if (entry.required && text.trimmed().isEmpty())
            return u"Поле «%1» не заполнено."_s.arg(entry.label);
        if (!edit->holdsValue())
            return kindProblem(entry.label, text, edit->fieldKind());
    } else if (const auto* date = qobject_cast<const DateField*>(entry.control)) {
        if (entry.required && date->isEmpty())
            return u"Поле «%1» не заполнено."_s.arg(entry.label);
        // A date field is always reported with the Date wording, whatever its field's kind.
        if (!date->hasAcceptableInput())
            return kindProblem(entry.label, date->text(), FieldKind::Date);
    }
    return {};
}

} // namespace

QString entryProblem(const QList<EntryField>& fields)
{
    // The list order decides which of several problems is reported.
    for (const EntryField& entry : fields) {
        const QString problem = problemOf(entry);
        if (!problem.isEmpty())
            return problem;
    }
    return {};
}

bool checkEntries(const QList<EntryField>& fields)
{
    for (const EntryField& entry : fields) {
        const QString problem = problemOf(entry);
        if (problem.isEmpty())
            continue;
        messages().show(
            {problem, u"Предупреждение"_s, QMessageBox::Ok, QMessageBox::Warning, QMessageBox::Ok});
        // A problem is only found for a DbLineEdit or DateField, so the control is never null
        // here.
        entry.control->setFocus();
        return false;
    }
    return true;
}

} // namespace ui
