#pragma once

#include <QString>

// What differs between Windows and the other systems the program builds on.
namespace platform {

// The operating system's login name of the user who runs the process, letter case unchanged.
// On Windows it is read with a buffer of 51 UTF-16 characters (50 and the terminator); a name the
// system cannot deliver within it (or any failure) gives *ok = false and an empty text. Elsewhere it
// is the login of the effective user, limited to 50 characters in the same way.
QString loginName(bool* ok);

} // namespace platform
