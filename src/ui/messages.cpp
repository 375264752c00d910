/*
 * Implements the message service. inform and ask are built on the virtual show, so a replacement
 * that overrides show also answers them. BoxMessages shows real QMessageBox dialogs.
 */
#include "ui/messages.h"

#include <QAbstractButton>
#include <QApplication>

using namespace Qt::StringLiterals;

void Messages::inform(const QString& text, const QString& title)
{
    show({text, title, QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok});
}

bool Messages::ask(const QString& text, const QString& title, QMessageBox::Icon icon,
                   QMessageBox::StandardButton defaultButton)
{
    // Any answer other than Yes gives false.
    return show({text, title, QMessageBox::Yes | QMessageBox::No, icon, defaultButton}) == QMessageBox::Yes;
}

std::unique_ptr<QMessageBox> BoxMessages::createBox(const Message& message)
{
    // A lone carriage return ends a line in the program's messages; Qt's label breaks lines only at
    // line feeds.
    QString text = message.text;
    // CRLF is replaced first, so it becomes one line break rather than two: "a\r\nb\rc" becomes
    // three lines.
    text.replace(u"\r\n"_s, u"\n"_s).replace(u'\r', u'\n');
    auto box = std::make_unique<QMessageBox>(message.icon, message.title, text, message.buttons,
                                             QApplication::activeWindow());
    if (message.defaultButton != QMessageBox::NoButton)
        box->setDefaultButton(message.defaultButton);
    for (auto caption = message.buttonTexts.cbegin(); caption != message.buttonTexts.cend(); ++caption) {
        // Captions for buttons the box does not have are skipped, since button() finds none.
        if (QAbstractButton* button = box->button(caption.key()))
            button->setText(caption.value());
    }
    return box;
}

QMessageBox::StandardButton BoxMessages::show(const Message& message)
{
    // The box is deleted when exec returns; the result is read as the chosen standard button.
    return QMessageBox::StandardButton(createBox(message)->exec());
}
