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

using namespace Qt::StringLiterals;

TForm_Izg::TForm_Izg(TDM& DM, QWidget* parent) : QDialog(parent), m_dm(DM)
{
    setObjectName(u"Form_Izg"_s);
    setWindowTitle(u"Изготовители"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));
    resize(ui::px(560), ui::px(520));

    DBGridEh_Izg = new DataGrid;
    DBGridEh_Izg->setObjectName(u"DBGridEh_Izg"_s);
    DBGridEh_Izg->setDataset(&DM.ADODataSet_Izg);
    DBGridEh_Izg->setColumns({
        {u"Код_Цеха_Изг"_s, {}, 0, 0, false},
        {u"Цех_Изг"_s, u"Изготовитель"_s, 89, 0, true},
        {u"Предприятие"_s, {}, 107, 0, true},
        {u"Примечание"_s, {}, 98, 0, true},
    });
    DBGridEh_Izg->useListSwitches();
    DBGridEh_Izg->setFilterRowVisible(true);
    DBGridEh_Izg->setRecordNumbersVisible(true);
    DBGridEh_Izg->setIncrementalSearch(true);
    DBGridEh_Izg->setKeyHook([this](QKeyEvent* event) { return DBGridEh_IzgKeyDown(event->key()); });

    Panel1 = new QWidget;
    Panel1->setObjectName(u"Panel1"_s);
    Panel1->setFixedHeight(ui::px(35));
    cxDBNavigator1 = new RecordNavigator;
    cxDBNavigator1->setObjectName(u"cxDBNavigator1"_s);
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
    Panel2->setObjectName(u"Panel2"_s);
    Panel2->setFixedHeight(ui::px(41));
    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), u"OK"_s);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), u"Отмена"_s);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    auto* buttons = new QHBoxLayout(Panel2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    // OK chooses the current row: with none (an empty or filtered-out list) it cannot be pressed.
    const auto enableChoice = [this] { BitBtn1->setEnabled(!m_dm.ADODataSet_Izg.isEmpty()); };
    for (auto signal : {&Dataset::afterOpen, &Dataset::afterClose, &Dataset::reset, &Dataset::afterScroll})
        connect(&DM.ADODataSet_Izg, signal, this, enableChoice);
    enableChoice();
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
    // Each use starts with its own filter row: a condition left by the other use is not inherited.
    DBGridEh_Izg->clearFilterRow();
    setWindowTitle(u"Изготовители"_s);
    DBGridEh_Izg->setColumnVisible(u"Примечание"_s, true);
    Panel1->show();
    Panel2->hide();
    DBGridEh_Izg->setReadOnly(false);
    // Deleting a row by keyboard asks the grid's standard confirmation first.
    DBGridEh_Izg->setRowDeletion(DataGrid::RowDeletion::Confirm);
}

void TForm_Izg::setUpAsPicker()
{
    DBGridEh_Izg->clearFilterRow();
    setWindowTitle(u"Выберите Изготовителя"_s);
    Panel1->hide();
    Panel2->show();
    DBGridEh_Izg->setColumnVisible(u"Примечание"_s, false);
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
    // Only a row that is there can be chosen.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_dm.ADODataSet_Izg.isEmpty()) {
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
