#pragma once

#include <QAbstractButton>
#include <QObject>
#include <QString>
#include <functional>

class Messages;

namespace ui {

// The application's name, the title of its standard error message.
QString applicationTitle();

// The application's standard error message: the error icon, OK, the given text (a server's own
// message for database errors) and the application's name as title.
void showError(Messages& messages, const QString& text);

// Runs a handler that a user action started. An exception escaping it (DbError above all, any
// std::exception, anything else) ends the handler there and shows the standard error message with
// its text; the program goes on. Returns true when the handler ran to its end.
bool guarded(Messages& messages, const std::function<void()>& handler);
// The same with the process-wide messages (services.h).
bool guarded(const std::function<void()>& handler);

// Connects a button's click to a guarded handler (the process-wide messages at the time of the click).
QMetaObject::Connection connectGuarded(QAbstractButton* button, std::function<void()> handler);

} // namespace ui
