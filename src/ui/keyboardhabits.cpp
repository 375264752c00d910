/*
 * Makes Return and Enter click the focused, enabled push or tool button, through an
 * application-wide event filter registered once under a fixed object name.
 */
#include "ui/keyboardhabits.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QPushButton>
#include <QToolButton>

using namespace Qt::StringLiterals;

namespace ui {

namespace {

class EnterPressesButtons : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        // Keypad Enter carries KeypadModifier, which is masked off. Any other modifier leaves the
        // key to normal handling.
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        auto* button = qobject_cast<QAbstractButton*>(watched);
        if (!button || !(qobject_cast<QPushButton*>(button) || qobject_cast<QToolButton*>(button)))
            return false;
        if (!button->hasFocus() || !button->isEnabled())
            return false;
        // animateClick shows the press and then emits clicked. Returning true consumes the key, so
        // a dialog's default button does not also react.
        button->animateClick();
        return true;
    }
};

} // namespace

void installKeyboardHabits(QCoreApplication& application)
{
    const QString name = u"keyboardHabits"_s;
    // A direct child with this name means the filter is already installed, so a second call adds
    // nothing.
    if (application.findChild<QObject*>(name, Qt::FindDirectChildrenOnly))
        return;
    auto* habits = new EnterPressesButtons(&application);
    habits->setObjectName(name);
    application.installEventFilter(habits);
}

} // namespace ui
