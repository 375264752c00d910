#pragma once

#include <QString>
#include <functional>
#include <memory>

class Connection;
class TForm_GL;

// What start-up takes from outside; the defaults are the operating system's and the site's.
struct StartupEnvironment
{
    std::function<QString(bool* ok)> loginName;
    std::function<std::unique_ptr<Connection>(const QString& login)> openUserCheckConnection;
    std::function<std::unique_ptr<Connection>(const QString& login)> openMainConnection;
    QString developerLogin;
    // Runs the event loop with the main window shown; returns the exit status.
    std::function<int(TForm_GL& mainWindow)> eventLoop;

    static StartupEnvironment site();
};

// The program from start to end: the user check, then the main window, the data module and the line
// editor in that order, then the event loop. Returns the process's exit status: that of the event
// loop after a normal run, 0 after refusing an unregistered user, and 1 (after the standard error
// message with the database's text) when the database cannot be reached or start-up fails.
int runProgram(const StartupEnvironment& environment = StartupEnvironment::site());
