#pragma once

#include <QIcon>

class QToolButton;

// The pictures of the request toolbars, drawn in code so that the program needs no image files:
// new, edit, delete, refresh (a green circular arrow) and a printer.
namespace toolbaricons {

QIcon newRequest();
QIcon edit();
QIcon remove();
QIcon refresh();
QIcon printer();

// A toolbar button with its caption under its picture, at least the designed size (pixels at 120
// dpi) and as large as its caption needs in the installed font.
QToolButton* button(const QString& caption, const QString& hint, const QIcon& icon, int width, int height);

} // namespace toolbaricons
