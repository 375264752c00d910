/*
 * Keeps an editable combo box in step with two datasets: a FieldBinding feeds the bound field's
 * text in through refresh() and takes the user's edits out, while fillEntries() reloads the
 * entries from a list dataset whenever that list opens or resets. Both reloads and refreshes run
 * with the box's own signals blocked.
 */
#include "ui/suggestionbox.h"

#include "db/dataset.h"
#include "ui/fieldbinding.h"

#include <QLineEdit>

SuggestionBox::SuggestionBox(QWidget* parent)
    : QComboBox(parent), m_binding(new FieldBinding(this, [this] { refresh(); }))
{
    setEditable(true);
    setInsertPolicy(QComboBox::NoInsert);
    // Only the user's own typing or choice is written; refreshes set the text silently.
    connect(lineEdit(), &QLineEdit::textEdited, this,
            [this](const QString& text) { m_binding->write(text); });
    connect(this, &QComboBox::activated, this, [this](int index) {
        if (!m_readOnly)
            m_binding->write(itemText(index));
    });
}

void SuggestionBox::setList(Dataset* list, const QString& listField)
{
    // Drops every connection from the previous list to this box, so an old list no longer refills
    // it.
    if (m_list)
        disconnect(m_list, nullptr, this, nullptr);
    m_list = list;
    m_listField = listField;
    if (list) {
        connect(list, &Dataset::afterOpen, this, &SuggestionBox::fillEntries);
        connect(list, &Dataset::reset, this, &SuggestionBox::fillEntries);
    }
    fillEntries();
}

void SuggestionBox::fillEntries()
{
    const QSignalBlocker blocker(this);
    clear();
    // Field -1 (no list, a closed list or an unknown field name) leaves the box with no entries.
    const int field = m_list && m_list->isOpen() ? m_list->fieldIndex(m_listField) : -1;
    if (field >= 0) {
        QStringList entries;
        for (int position = 0; position < m_list->recordCount(); ++position)
            entries.append(m_list->textAt(position, field));
        addItems(entries);
    }
    refresh(); // clear() also emptied the text
}

void SuggestionBox::bind(Dataset* dataset, const QString& field)
{
    m_binding->bind(dataset, field);
}

void SuggestionBox::refresh()
{
    const QSignalBlocker blocker(this);
    const QString text = m_binding->value().toString();
    // Index -1 when the text matches no entry, then the exact text, so typed text that is not in
    // the list still shows.
    setCurrentIndex(findText(text));
    setEditText(text);
}

void SuggestionBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    lineEdit()->setReadOnly(readOnly);
}

void SuggestionBox::showPopup()
{
    if (!m_readOnly)
        QComboBox::showPopup();
}
