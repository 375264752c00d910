/*
 * Keeps one control in step with one dataset field. bind subscribes the binding to the dataset's
 * signals and calls the refresh callback; value and write act only when hasRow holds; m_writing
 * silences the refreshes that the binding's own writes cause.
 */
#include "ui/fieldbinding.h"

#include "db/dataset.h"
#include "ui/guard.h"

#include <QScopedValueRollback>

// Parenting to the control means the binding is deleted together with it.
FieldBinding::FieldBinding(QObject* control, std::function<void()> refresh)
    : QObject(control), m_refresh(std::move(refresh))
{}

void FieldBinding::bind(Dataset* dataset, const QString& field)
{
    // Rebinding first drops every connection to the previous dataset, so only the new one drives
    // refreshes.
    if (m_dataset)
        disconnect(m_dataset, nullptr, this, nullptr);
    m_dataset = dataset;
    m_field = field;
    if (dataset) {
        for (auto signal :
             {&Dataset::afterOpen, &Dataset::afterClose, &Dataset::afterScroll, &Dataset::reset})
            connect(dataset, signal, this, &FieldBinding::refresh);
        connect(dataset, &Dataset::stateChanged, this, &FieldBinding::refresh);
        // A change to a row other than the current one leaves the control alone.
        connect(dataset, &Dataset::rowChanged, this, [this](int position) {
            if (m_dataset && position == m_dataset->currentRow())
                refresh();
        });
    }
    // The control shows the new field at once, even before any dataset signal.
    refresh();
}

bool FieldBinding::hasRow() const
{
    // A field name that the dataset does not have counts as no row.
    return m_dataset && m_dataset->isOpen() && m_dataset->currentRow() >= 0 &&
           m_dataset->fieldIndex(m_field) >= 0;
}

QVariant FieldBinding::value() const
{
    return hasRow() ? m_dataset->value(m_field) : QVariant();
}

bool FieldBinding::write(const QVariant& value)
{
    if (!hasRow())
        return false;
    // m_writing is true only while setValue runs, and the rollback restores it even if setValue
    // throws.
    const QScopedValueRollback writing(m_writing, true);
    return ui::guarded([&] { m_dataset->setValue(m_field, value); });
}

void FieldBinding::refresh()
{
    if (!m_writing && m_refresh)
        m_refresh();
}
