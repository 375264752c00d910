#pragma once

#include "session/unit1.h"

#include <QDialog>

class QWidget;

// The line editor. It is created once at start-up, hidden, after the main window and the data
// module, and decides once, by the user's role, whether it carries the purchasing panel.
class TForm_za_sp_R : public QDialog
{
    Q_OBJECT
public:
    explicit TForm_za_sp_R(const TTek_polz& user, QWidget* parent = nullptr);

    // The role set-up of the window's creation: the purchasing panel for planners and
    // administrators only; without it the window is shorter by the panel's height.
    void FormCreate();

private:
    TTek_polz m_user;
    QWidget* Panel_main;
    QWidget* Panel_R_za_sp;
    QWidget* Panel_buttons;
};
