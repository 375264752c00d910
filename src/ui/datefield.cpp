#include "ui/datefield.h"

#include "db/fieldkind.h"
#include "ui/fieldbinding.h"

#include <QCalendarWidget>
#include <QKeyEvent>
#include <QLineEdit>
#include <QScopedValueRollback>

using namespace Qt::StringLiterals;

namespace {
// The empty value: QDateEdit shows its special value text (a blank) at the minimum date.
const QDate emptyDate(1900, 1, 1);
} // namespace

DateField::DateField(QWidget* parent)
    : QDateEdit(parent), m_binding(new FieldBinding(this, [this] { refresh(); }))
{
    setDisplayFormat(QString::fromLatin1(fieldtext::dateFormat));
    setCalendarPopup(true);
    setMinimumDate(emptyDate);
    setSpecialValueText(u" "_s);
    setDate(emptyDate);
    connect(this, &QDateEdit::dateChanged, this, [this] {
        if (!m_refreshing)
            m_binding->write(value());
    });
}

void DateField::bind(Dataset* dataset, const QString& field)
{
    m_binding->bind(dataset, field);
}

QVariant DateField::value() const
{
    return isEmpty() ? QVariant(QMetaType::fromType<QDate>()) : QVariant(date());
}

void DateField::setValue(const QVariant& value)
{
    const QDate date = value.toDate();
    setDate(date.isValid() ? date : emptyDate);
}

void DateField::refresh()
{
    const QScopedValueRollback refreshing(m_refreshing, true);
    setValue(m_binding->value());
}

void DateField::keyPressEvent(QKeyEvent* event)
{
    const bool erase = event->key() == Qt::Key_Delete || event->key() == Qt::Key_Backspace;
    if (erase && !isReadOnly() && (lineEdit()->selectedText() == lineEdit()->text() || isEmpty())) {
        setDate(emptyDate);
        return;
    }
    QDateEdit::keyPressEvent(event);
}

void DateField::mousePressEvent(QMouseEvent* event)
{
    QDateEdit::mousePressEvent(event);
    // An empty field would open its calendar on the empty value's year.
    if (isEmpty() && calendarWidget())
        calendarWidget()->setCurrentPage(QDate::currentDate().year(), QDate::currentDate().month());
}

void DateField::focusOutEvent(QFocusEvent* event)
{
    if (!hasAcceptableInput() && !isEmpty()) {
        // The base class would put the last valid date back without a word.
        QWidget::focusOutEvent(event);
        return;
    }
    QDateEdit::focusOutEvent(event);
}
