#pragma once

class QDialog;

// The one way the program shows a window modally. Windows take it from services() (services.h).
class ModalRunner
{
public:
    virtual ~ModalRunner() = default;
    // Shows the dialog modally and returns its result (QDialog::Accepted, Rejected or done()'s code).
    virtual int run(QDialog& dialog) = 0;
};

// The real one: QDialog::exec().
class ExecModalRunner : public ModalRunner
{
public:
    int run(QDialog& dialog) override;
};
