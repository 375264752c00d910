#pragma once

#include <QDateEdit>

class Dataset;
class FieldBinding;

// A date field (dd.MM.yyyy) with a drop-down calendar that can also be empty: an empty value shows
// no text; Delete or Backspace over the whole text empties it. Bound to a Date field of a
// dataset's current row. A text that is not yet a date stays as typed when the field loses the
// focus (instead of falling back to the last date silently), so that the editor's check can name it.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget* parent = nullptr);

    void bind(Dataset* dataset, const QString& field);
    // Null when empty.
    QVariant value() const;
    void setValue(const QVariant& date);
    bool isEmpty() const { return date() == minimumDate(); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void refresh();
    FieldBinding* m_binding;
    bool m_refreshing = false;
};
