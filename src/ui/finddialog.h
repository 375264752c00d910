#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;

// What the find dialog asks a grid to look for.
struct FindRequest
{
    QString text;
    int field = -1;          // -1: every shown column
    bool wholeField = false; // the cell's whole text, or any part of it
    bool forward = true;     // down from the current row, or up
};

// The grid's find dialog (Ctrl+F): a text, one column or all, whole or part of the field, up or
// down, and "find next". It does not search itself: it emits findNext() and shows whether the
// grid found the text.
class FindDialog : public QDialog
{
    Q_OBJECT
public:
    explicit FindDialog(QWidget* parent = nullptr);

    // The columns to offer: their fields and titles, in screen order.
    void setColumns(const QList<int>& fields, const QStringList& titles);
    FindRequest request() const;
    void showFound(bool found);

    QLineEdit* textEdit() const { return m_text; }
    QComboBox* columnBox() const { return m_column; }
    QCheckBox* wholeFieldBox() const { return m_whole; }
    QRadioButton* upButton() const { return m_up; }

Q_SIGNALS:
    void findNext(const FindRequest& request);

private:
    QLineEdit* m_text;
    QComboBox* m_column;
    QCheckBox* m_whole;
    QRadioButton* m_up;
    QRadioButton* m_down;
    QLabel* m_status;
};
