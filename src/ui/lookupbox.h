#pragma once

#include <QComboBox>
#include <QPointer>
#include <QVariant>

class Dataset;
class DatasetModel;
class FieldBinding;

// A lookup combo box: stores a key in the bound field and shows the matching text of a list
// dataset; its drop-down is a table of several list columns with their widths. Choosing an entry
// moves the list dataset to the chosen row, writes its key and emits keyValueChanged(), in that
// order, so a handler may read the chosen row of the list dataset.
class LookupBox : public QComboBox
{
    Q_OBJECT
public:
    struct DropDownColumn
    {
        QString field;
        int width = 0; // pixels at 120 dots per inch
    };

    explicit LookupBox(QWidget* parent = nullptr);

    // The list: its key field, the field shown in the box, and the drop-down's columns (the shown
    // field alone when empty).
    void setList(Dataset* list, const QString& keyField, const QString& displayField,
                 const QList<DropDownColumn>& dropDown = {});
    void bind(Dataset* dataset, const QString& field);
    void setReadOnly(bool readOnly) { m_readOnly = readOnly; }
    bool isReadOnly() const { return m_readOnly; }

    QVariant keyValue() const;
    // Chooses the entry at a list position as the user would.
    void choose(int position);

Q_SIGNALS:
    void keyValueChanged();

protected:
    void showPopup() override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void refresh();
    void setupView();

    QPointer<Dataset> m_list;
    DatasetModel* m_listModel = nullptr;
    QString m_keyField;
    QString m_displayField;
    QList<DropDownColumn> m_dropDown;
    FieldBinding* m_binding;
    bool m_readOnly = false;
};
