/*
 * Three widgets that show one field of a dataset's current row. Each one owns a FieldBinding, made
 * with a callback that redraws the widget from the binding's value. DbLineEdit turns typed text
 * into a value by the field's kind through fieldtext, and writes only text that parses. DbCheckBox
 * writes the flipped value first, and changes its own state only when that write succeeds. DbLabel
 * only displays.
 */
#include "ui/boundcontrols.h"

#include "db/dataset.h"
#include "ui/fieldbinding.h"

// Values arriving from the dataset go through refresh() and setText(), which do not emit
// textEdited, so showing a value never writes it back.
DbLineEdit::DbLineEdit(QWidget* parent)
    : QLineEdit(parent), m_binding(new FieldBinding(this, [this] { refresh(); }))
{
    connect(this, &QLineEdit::textEdited, this, &DbLineEdit::onEdited);
}

void DbLineEdit::bind(Dataset* dataset, const QString& field)
{
    m_binding->bind(dataset, field);
}

FieldKind DbLineEdit::fieldKind() const
{
    const Dataset* dataset = m_binding->dataset();
    // When the widget is unbound or the field name is not in the dataset, the kind falls back to
    // Text.
    const int field = dataset ? dataset->fieldIndex(m_binding->field()) : -1;
    return field >= 0 ? dataset->field(field).kind : FieldKind::Text;
}

bool DbLineEdit::holdsValue() const
{
    bool ok = false;
    fieldtext::fromText(text(), fieldKind(), &ok);
    // Empty text counts as held even when the kind cannot parse it, so clearing the box is not
    // reported as a problem.
    return ok || text().trimmed().isEmpty();
}

void DbLineEdit::refresh()
{
    const Dataset* dataset = m_binding->dataset();
    const int field = dataset ? dataset->fieldIndex(m_binding->field()) : -1;
    setText(field >= 0 ? fieldtext::toText(m_binding->value(), dataset->field(field).kind) : QString());
}

void DbLineEdit::onEdited(const QString& text)
{
    // Without a current row nothing is written; the typed text simply stays on screen.
    if (!m_binding->hasRow())
        return;
    const Dataset* dataset = m_binding->dataset();
    bool ok = false;
    const QVariant value =
        fieldtext::fromText(text, dataset->field(dataset->fieldIndex(m_binding->field())).kind, &ok);
    if (ok)
        m_binding->write(value);
    else if (!dataset->isEditing()) // the first keystroke still starts the edit state
        m_binding->write(m_binding->value());
}

DbCheckBox::DbCheckBox(const QString& text, QWidget* parent)
    : QCheckBox(text, parent), m_binding(new FieldBinding(this, [this] {
          // The blocker keeps setChecked from emitting toggled or clicked while the dataset's
          // value is being shown.
          const QSignalBlocker blocker(this);
          setChecked(m_binding->value().toBool());
      }))
{}

void DbCheckBox::bind(Dataset* dataset, const QString& field)
{
    m_binding->bind(dataset, field);
}

void DbCheckBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    // Taking the focus away keeps Space from reaching nextCheckState in read-only mode.
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void DbCheckBox::nextCheckState()
{
    // nextCheckState is what a click or Space runs; returning without any change leaves the box as
    // it was.
    if (m_readOnly || !m_binding->hasRow())
        return;
    // The box flips only when write() reports success, so a refused write leaves it showing the
    // stored value.
    if (m_binding->write(!isChecked()))
        setChecked(!isChecked());
}

DbLabel::DbLabel(QWidget* parent)
    : QLabel(parent), m_binding(new FieldBinding(this, [this] {
          const Dataset* dataset = m_binding->dataset();
          const int field = dataset ? dataset->fieldIndex(m_binding->field()) : -1;
          setText(field >= 0 ? fieldtext::toText(m_binding->value(), dataset->field(field).kind) : QString());
      }))
{}

void DbLabel::bind(Dataset* dataset, const QString& field)
{
    m_binding->bind(dataset, field);
}
