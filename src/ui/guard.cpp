#include "ui/guard.h"

#include "db/dberror.h"
#include "ui/messages.h"
#include "ui/services.h"

using namespace Qt::StringLiterals;

namespace ui {

QString applicationTitle()
{
    return u"Дефицит"_s;
}

void showError(Messages& messages, const QString& text)
{
    messages.show({text, applicationTitle(), QMessageBox::Ok, QMessageBox::Critical, QMessageBox::Ok});
}

bool guarded(Messages& messages, const std::function<void()>& handler)
{
    // The message is shown after the catch block, so that a handler that shows a second error from
    // inside its own message (a nested guard) never runs while an exception is in flight.
    QString error;
    try {
        handler();
        return true;
    } catch (const DbError& e) {
        error = e.text();
    } catch (const std::exception& e) {
        error = QString::fromUtf8(e.what());
    } catch (...) {
        error = u"Неизвестная ошибка"_s;
    }
    showError(messages, error);
    return false;
}

bool guarded(const std::function<void()>& handler)
{
    return guarded(messages(), handler);
}

QMetaObject::Connection connectGuarded(QAbstractButton* button, std::function<void()> handler)
{
    return QObject::connect(button, &QAbstractButton::clicked, button,
                            [handler = std::move(handler)] { guarded(handler); });
}

} // namespace ui
