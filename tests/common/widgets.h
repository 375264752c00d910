#pragma once

#include <QObject>
#include <QString>
#include <QtGlobal>

// A control of a window by the name the layout gives it (its object name), as a person finds it by
// its place on screen. A name that the window does not have stops the test program: the test itself
// is wrong then.
template <typename T> T* child(const QObject* window, const char* name)
{
    T* found = window->findChild<T*>(QString::fromUtf8(name));
    if (!found)
        qFatal("%s has no %s named %s", qPrintable(window->objectName()), T::staticMetaObject.className(), name);
    return found;
}
