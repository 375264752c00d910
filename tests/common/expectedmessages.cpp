/*
 * Builds the Message values that tests compare with what the program's message boxes show, one
 * builder per box shape.
 */
#include "common/expectedmessages.h"

using namespace Qt::StringLiterals;

namespace expected {

Message question(const QString& text)
{
    return {text, QString(), QMessageBox::Yes | QMessageBox::No, QMessageBox::Information, QMessageBox::No};
}

Message notice(const QString& text, const QString& title)
{
    return {text, title, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok};
}

Message repeatQuestion(const QString& text)
{
    // The three custom captions are paired with their standard buttons, so a test checks the texts
    // on the buttons as well.
    return {text,
            QString(),
            QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
            QMessageBox::Warning,
            QMessageBox::No,
            {{QMessageBox::Yes, u"Добавить ещё раз"_s},
             {QMessageBox::No, u"Пропустить"_s},
             {QMessageBox::Cancel, u"Отмена"_s}}};
}

} // namespace expected
