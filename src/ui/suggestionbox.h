#pragma once

#include <QComboBox>
#include <QPointer>

class Dataset;
class FieldBinding;

// An editable combo box bound to a text field: the user picks an entry of a list dataset or types
// any text; the text itself is stored. The entries follow the list dataset (re-read when it is
// opened again).
class SuggestionBox : public QComboBox
{
    Q_OBJECT
public:
    explicit SuggestionBox(QWidget* parent = nullptr);

    void setList(Dataset* list, const QString& listField);
    void bind(Dataset* dataset, const QString& field);
    void setReadOnly(bool readOnly);
    bool isReadOnly() const { return m_readOnly; }

protected:
    void showPopup() override;

private:
    void fillEntries();
    void refresh();

    QPointer<Dataset> m_list;
    QString m_listField;
    FieldBinding* m_binding;
    bool m_readOnly = false;
};
