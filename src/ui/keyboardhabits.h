#pragma once

class QCoreApplication;

namespace ui {

// Desktop habits the toolkit does not keep everywhere by itself: Enter presses the focused push or
// tool button in every window, as Space does (a dialog's default button still answers Enter when
// the focus is elsewhere). Installed once for the whole application; later calls do nothing.
void installKeyboardHabits(QCoreApplication& application);

} // namespace ui
