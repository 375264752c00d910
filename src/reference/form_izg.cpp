#include "reference/form_izg.h"

#include "reference/datamodule.h"
#include "ui/datagrid.h"
#include "ui/guard.h"
#include "ui/recordnavigator.h"
#include "ui/uihelpers.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

TForm_Izg::TForm_Izg(TDM& DM, QWidget* parent) : QDialog(parent), m_dm(DM)
{
    setObjectName(QStringLiteral("Form_Izg"));
    setWindowTitle(QStringLiteral("Изготовители"));
    setFont(ui::designFont(QStringLiteral("Tahoma"), 15));
    resize(ui::px(560), ui::px(520));

    DBGridEh_Izg = new DataGrid;
    DBGridEh_Izg->setObjectName(QStringLiteral("DBGridEh_Izg"));
    DBGridEh_Izg->setDataset(&DM.ADODataSet_Izg);
    DBGridEh_Izg->setColumns({
        {QStringLiteral("Код_Цеха_Изг"), {}, 0, 0, false},
        {QStringLiteral("Цех_Изг"), QStringLiteral("Изготовитель"), 89, 0, true},
        {QStringLiteral("Предприятие"), {}, 107, 0, true},
        {QStringLiteral("Примечание"), {}, 98, 0, true},
    });
    DBGridEh_Izg->useListSwitches();
    DBGridEh_Izg->setFilterRowVisible(true);
    DBGridEh_Izg->setRecordNumbersVisible(true);
    DBGridEh_Izg->setIncrementalSearch(true);
    DBGridEh_Izg->setKeyHook([this](QKeyEvent* event) { return DBGridEh_IzgKeyDown(event->key()); });

    Panel1 = new QWidget;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(ui::px(35));
    cxDBNavigator1 = new RecordNavigator;
    cxDBNavigator1->setObjectName(QStringLiteral("cxDBNavigator1"));
    cxDBNavigator1->setDataset(&DM.ADODataSet_Izg);
    using B = RecordNavigator::Button;
    cxDBNavigator1->setVisibleButtons({B::First, B::PriorPage, B::Prior, B::Next, B::NextPage, B::Last,
                                       B::Append, B::Delete, B::Edit, B::Cancel, B::SaveBookmark,
                                       B::GotoBookmark, B::Filter});
    auto* navigatorRow = new QHBoxLayout(Panel1);
    navigatorRow->setContentsMargins(0, 0, 0, 0);
    navigatorRow->addWidget(cxDBNavigator1);
    navigatorRow->addStretch(1);
    // The navigator's filter button opens the grid's filter row.
    connect(cxDBNavigator1, &RecordNavigator::filterRequested, this, [this] {
        DBGridEh_Izg->setFilterRowVisible(true);
        DBGridEh_Izg->focusFilterRow();
    });

    Panel2 = new QWidget;
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Panel2->setFixedHeight(ui::px(41));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Отмена"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGridEh_Izg, 1);
    layout->addWidget(Panel1);
    layout->addWidget(Panel2);
}

void TForm_Izg::setUpAsDirectory()
{
    setWindowTitle(QStringLiteral("Изготовители"));
    DBGridEh_Izg->setColumnVisible(QStringLiteral("Примечание"), true);
    Panel1->show();
    Panel2->hide();
    DBGridEh_Izg->setReadOnly(false);
    // Deleting a row by keyboard asks the grid's standard confirmation first.
    DBGridEh_Izg->setRowDeletion(DataGrid::RowDeletion::Confirm);
}

void TForm_Izg::setUpAsPicker()
{
    setWindowTitle(QStringLiteral("Выберите Изготовителя"));
    Panel1->hide();
    Panel2->show();
    DBGridEh_Izg->setColumnVisible(QStringLiteral("Примечание"), false);
    DBGridEh_Izg->setReadOnly(true);
    DBGridEh_Izg->setRowDeletion(DataGrid::RowDeletion::Off);
}

void TForm_Izg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void TForm_Izg::FormShow()
{
    m_dm.openManufacturers();
    DBGridEh_Izg->setFocus();
}

bool TForm_Izg::DBGridEh_IzgKeyDown(int key)
{
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        accept();
        return true;
    }
    return false;
}

void TForm_Izg::done(int result)
{
    // A row typed into the directory is not left half-written when the window closes: it is saved
    // now, and a refusal keeps the window open with the typed values.
    if (m_dm.ADODataSet_Izg.isEditing()) {
        if (!ui::guarded([this] { m_dm.ADODataSet_Izg.post(); }))
            return;
    }
    QDialog::done(result);
}
