#pragma once

#include <QIcon>

// The pictures of the request toolbars, drawn in code so that the program needs no image files:
// new, edit, delete, refresh (a green circular arrow) and a printer.
namespace toolbaricons {

QIcon newRequest();
QIcon edit();
QIcon remove();
QIcon refresh();
QIcon printer();

} // namespace toolbaricons
