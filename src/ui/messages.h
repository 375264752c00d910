#pragma once

#include <QList>
#include <QMap>
#include <QMessageBox>
#include <QString>
#include <memory>

// One message box as the program asks for it.
struct Message
{
    QString text;
    QString title; // shown as given; an empty title stays empty
    QMessageBox::StandardButtons buttons = QMessageBox::Ok;
    QMessageBox::Icon icon = QMessageBox::Information;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
    // Captions in place of the standard ones, for a question whose answers are not plain yes and no
    // ("Добавить ещё раз", "Пропустить"); the button chosen is still reported as the standard one.
    QMap<QMessageBox::StandardButton, QString> buttonTexts = {};
    bool operator==(const Message&) const = default;
};

// The one way the program shows a message box. Windows take it from services() (services.h), so
// tests can replace it with one that records and answers.
class Messages
{
public:
    virtual ~Messages() = default;
    // Shows the message modally and returns the button the user chose.
    virtual QMessageBox::StandardButton show(const Message& message) = 0;

    // A notice: OK and the information icon.
    void inform(const QString& text, const QString& title);
    // A question with Yes and No: true for Yes.
    bool ask(const QString& text, const QString& title, QMessageBox::Icon icon,
             QMessageBox::StandardButton defaultButton);
};

// Real message boxes (QMessageBox, parented to the active window).
class BoxMessages : public Messages
{
public:
    QMessageBox::StandardButton show(const Message& message) override;
    // The box that show() runs, ready to be shown.
    static std::unique_ptr<QMessageBox> createBox(const Message& message);
};
