#pragma once

#include "db/fieldkind.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>

class Dataset;
class FieldBinding;

// A text field bound to a field of a dataset's current row. Typed text is parsed by the field's
// kind (dates dd.MM.yyyy, numbers with a decimal comma or point); text that does not parse yet is
// kept on screen and written once it does.
class DbLineEdit : public QLineEdit
{
    Q_OBJECT
public:
    explicit DbLineEdit(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);
    FieldBinding* binding() const { return m_binding; }
    // The kind of the bound field (Text when unbound).
    FieldKind fieldKind() const;
    // Whether the text on screen is empty or a value of the field's kind, so that it has been
    // written; text that does not parse stays on screen only.
    bool holdsValue() const;

private:
    void refresh();
    void onEdited(const QString& text);
    FieldBinding* m_binding;
};

// A check box bound to a Boolean field. Read-only on demand: it then ignores the mouse and keys.
class DbCheckBox : public QCheckBox
{
    Q_OBJECT
public:
    explicit DbCheckBox(const QString& text = {}, QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

protected:
    void nextCheckState() override;

private:
    FieldBinding* m_binding;
    bool m_readOnly = false;
};

// A label that shows a field's text (display only).
class DbLabel : public QLabel
{
    Q_OBJECT
public:
    explicit DbLabel(QWidget* parent = nullptr);
    void bind(Dataset* dataset, const QString& field);

private:
    FieldBinding* m_binding;
};
