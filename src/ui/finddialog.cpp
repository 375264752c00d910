/*
 * Builds the find dialog and turns its controls into a FindRequest. The search itself is done by
 * whatever listens to findNext, which reports back through showFound.
 */
#include "ui/finddialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

// The widgets are created without a parent and are reparented to the dialog when the layouts
// install them.
FindDialog::FindDialog(QWidget* parent)
    : QDialog(parent), m_text(new QLineEdit), m_column(new QComboBox),
      m_whole(new QCheckBox(tr("Поле целиком"))), m_up(new QRadioButton(tr("Вверх"))),
      m_down(new QRadioButton(tr("Вниз"))), m_status(new QLabel)
{
    setWindowTitle(tr("Найти"));
    auto* form = new QFormLayout;
    form->addRow(tr("Текст:"), m_text);
    form->addRow(tr("Столбец:"), m_column);
    form->addRow(QString(), m_whole);

    auto* direction = new QGroupBox(tr("Направление"));
    auto* directionLayout = new QHBoxLayout(direction);
    directionLayout->addWidget(m_up);
    directionLayout->addWidget(m_down);
    // Searching downward is the default.
    m_down->setChecked(true);

    auto* buttons = new QDialogButtonBox;
    // Only clicked is connected for this button, never accepted, so the dialog stays open between
    // searches.
    QPushButton* next = buttons->addButton(tr("Найти далее"), QDialogButtonBox::AcceptRole);
    next->setDefault(true);
    buttons->addButton(tr("Закрыть"), QDialogButtonBox::RejectRole);
    // "Find next" keeps the dialog open, so it must not accept().
    connect(next, &QPushButton::clicked, this, [this] { Q_EMIT findNext(request()); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(direction);
    layout->addWidget(m_status);
    layout->addWidget(buttons);
}

void FindDialog::setColumns(const QList<int>& fields, const QStringList& titles)
{
    // The previous column is remembered by its field number, not its position in the list.
    const int previous = m_column->currentData().isValid() ? m_column->currentData().toInt() : -1;
    m_column->clear();
    // The data -1 stands for all columns, matching FindRequest::field.
    m_column->addItem(tr("Все столбцы"), -1);
    for (int i = 0; i < fields.size(); ++i)
        m_column->addItem(titles.value(i), fields[i]);
    // Example: field 3 was chosen and the new list lacks it, so findData gives -1 and qMax selects
    // "Все столбцы".
    m_column->setCurrentIndex(qMax(0, m_column->findData(previous)));
}

FindRequest FindDialog::request() const
{
    const QVariant field = m_column->currentData();
    // Forward is anything but up, so it matches the default Down button.
    return {m_text->text(), field.isValid() ? field.toInt() : -1, m_whole->isChecked(), !m_up->isChecked()};
}

void FindDialog::showFound(bool found)
{
    // A find that succeeds clears an earlier "not found" text.
    m_status->setText(found ? QString() : tr("Текст не найден"));
}
