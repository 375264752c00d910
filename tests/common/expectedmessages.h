#pragma once

#include "ui/messages.h"

#include <QString>

// The shapes of the program's message boxes, as the tests expect them.
namespace expected {

// A question: Yes and No, the information icon, No as default, no title.
Message question(const QString& text);
// A notice: OK and the information icon.
Message notice(const QString& text, const QString& title);
// The question about items that a request already holds: "Добавить ещё раз" (Yes), "Пропустить"
// (No, the default) and "Отмена", the warning icon, no title.
Message repeatQuestion(const QString& text);

} // namespace expected
