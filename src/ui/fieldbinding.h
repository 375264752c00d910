#pragma once

#include <QObject>
#include <QPointer>

#include "db/dataset.h"
#include <QString>
#include <QVariant>
#include <functional>

// Ties a control to one field of a dataset's current row. It calls `refresh` whenever the value
// shown may have changed (the cursor moved, the row changed, the dataset was opened, closed,
// filtered or its state changed) and writes what the user enters with write(): the first change of
// a browsed row puts the dataset into its edit state. A refused write shows the standard error
// message. Writes do not call `refresh` back, so a control is not reset under the user's typing.
class FieldBinding : public QObject
{
    Q_OBJECT
public:
    FieldBinding(QObject* control, std::function<void()> refresh);

    void bind(Dataset* dataset, const QString& field);
    Dataset* dataset() const { return m_dataset; }
    QString field() const { return m_field; }
    // The bound value of the current row; null when unbound, closed or empty.
    QVariant value() const;
    bool hasRow() const;
    bool write(const QVariant& value);
    void refresh();

private:
    QPointer<Dataset> m_dataset;
    QString m_field;
    std::function<void()> m_refresh;
    bool m_writing = false;
};
