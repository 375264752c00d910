/*
 * Reads the login name of the process's user, on Windows through GetUserNameW into a fixed buffer
 * and elsewhere from the password entry of the effective user id, and reports any failure through
 * *ok with an empty text.
 */
#include "session/platform.h"

#ifdef Q_OS_WIN
#include <windows.h>
#else
#include <pwd.h>
#include <unistd.h>
#endif

namespace platform {

namespace {
constexpr int loginBufferChars = 51;
}

QString loginName(bool* ok)
{
    *ok = false;
#ifdef Q_OS_WIN
    wchar_t buffer[loginBufferChars] = {};
    DWORD size = loginBufferChars;
    if (!GetUserNameW(buffer, &size))
        return {};
    *ok = true;
    // wcsnlen stops at the terminator, so the text takes no trailing zeros from the buffer.
    return QString::fromWCharArray(buffer, int(wcsnlen(buffer, loginBufferChars)));
#else
    const passwd* entry = getpwuid(geteuid());
    if (!entry || !entry->pw_name)
        return {};
    const QString name = QString::fromLocal8Bit(entry->pw_name);
    if (name.isEmpty() || name.size() > loginBufferChars - 1)
        return {};
    *ok = true;
    return name;
#endif
}

} // namespace platform
