#include "reference/form_period.h"

#include "db/connection.h"
#include "ui/boundcontrols.h"
#include "ui/datagrid.h"
#include "ui/guard.h"
#include "ui/modalrunner.h"
#include "ui/services.h"
#include "ui/uihelpers.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

#include "ui/toolbaricons.h"

TForm_Period::TForm_Period(Connection& ADOConnection1, QWidget* parent)
    : QDialog(parent), m_connection(ADOConnection1)
{
    setObjectName(QStringLiteral("Form_Period"));
    setWindowTitle(QStringLiteral("Настройка периода для расчета Среднемесячного расхода"));
    setFont(ui::designFont(QStringLiteral("Tahoma"), 15));
    resize(ui::px(700), ui::px(560));

    MemTableEh_per.setObjectName(QStringLiteral("MemTableEh_per"));
    MemTableEh_per.setConnection(&ADOConnection1);
    MemTableEh_per.setCommandText(listStatement());
    MemTableEh_per.setReadOnly(true);

    DBGridEh2 = new DataGrid;
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setDataset(&MemTableEh_per);
    DBGridEh2->setColumns({
        {QStringLiteral("ID"), {}, 0, 0, false},
        {QStringLiteral("Вид_Оснастки"), {}, 222, 0, true},
        {QStringLiteral("Тип_Оснастки"), {}, 232, 0, true},
        {QStringLiteral("КолМесяцев"), {}, 0, 0, true},
    });
    DBGridEh2->setReadOnly(true);
    DBGridEh2->useListSwitches();
    DBGridEh2->setFilterRowVisible(true);
    DBGridEh2->setRecordNumbersVisible(true);

    auto* bottom = new QWidget;
    bottom->setFixedHeight(ui::px(41));
    BitBtn1 = new QPushButton(QStringLiteral("Редактировать"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn11 = new QPushButton;
    BitBtn11->setObjectName(QStringLiteral("BitBtn11"));
    BitBtn11->setIcon(toolbaricons::refresh());
    BitBtn11->setIconSize(QSize(ui::px(28), ui::px(28)));
    auto* row = new QHBoxLayout(bottom);
    row->addWidget(BitBtn1);
    row->addStretch(1);
    row->addWidget(BitBtn11);
    ui::connectGuarded(BitBtn1, [this] { BitBtn1Click(); });
    ui::connectGuarded(BitBtn11, [this] { BitBtn11Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(DBGridEh2, 1);
    layout->addWidget(bottom);
}

QString TForm_Period::listStatement()
{
    return QStringLiteral(
        "SELECT TOP (100) PERCENT dbo.Период_ТипОсн.ID, dbo.Таблица_Виды_Оснастки.Вид_Оснастки, "
        "dbo.Таблица_Типы_Оснастки.Тип_Оснастки, \r\n"
        "               dbo.Период_ТипОсн.КолМесяцев\r\n"
        "FROM  dbo.Таблица_Типы_Оснастки INNER JOIN\r\n"
        "               dbo.Период_ТипОсн ON dbo.Таблица_Типы_Оснастки.Код_Типа = dbo.Период_ТипОсн.Код_Типа "
        "INNER "
        "JOIN\r\n"
        "               dbo.Таблица_Виды_Оснастки ON dbo.Таблица_Типы_Оснастки.Признак_Группы = "
        "dbo.Таблица_Виды_Оснастки.Признак_Оснастки\r\n"
        "ORDER BY dbo.Таблица_Виды_Оснастки.Вид_Оснастки, dbo.Таблица_Типы_Оснастки.Тип_Оснастки");
}

QString TForm_Period::editorStatement(qint64 id)
{
    return QStringLiteral("SELECT * FROM  dbo.Период_ТипОсн WHERE ID =") + QString::number(id);
}

void TForm_Period::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void TForm_Period::reopen()
{
    MemTableEh_per.close();
    MemTableEh_per.open();
}

void TForm_Period::FormShow()
{
    reopen();
}

void TForm_Period::BitBtn11Click()
{
    const QVariant id = MemTableEh_per.isOpen() ? MemTableEh_per.value(QStringLiteral("ID")) : QVariant();
    m_connection.exec(QStringLiteral("exec prov_add_Период_ТипОсн"));
    reopen();
    if (!id.isNull())
        MemTableEh_per.locate(QStringLiteral("ID"), id);
}

void TForm_Period::BitBtn1Click()
{
    TForm_Period_R editor(m_connection, *this, this);
    const qint64 id = MemTableEh_per.isOpen() ? MemTableEh_per.value(QStringLiteral("ID")).toLongLong() : 0;
    editor.ADODataSet_Period_R.close();
    editor.ADODataSet_Period_R.setCommandText(editorStatement(id));
    editor.ADODataSet_Period_R.open();
    modalRunner().run(editor);
}

TForm_Period_R::TForm_Period_R(Connection& ADOConnection1, TForm_Period& list, QWidget* parent)
    : QDialog(parent), m_list(list)
{
    setObjectName(QStringLiteral("Form_Period_R"));
    setWindowTitle(QStringLiteral("Редактирование кол-ва Месяцев"));
    setFont(ui::designFont(QStringLiteral("Tahoma"), 15));

    ADODataSet_Period_R.setObjectName(QStringLiteral("ADODataSet_Period_R"));
    ADODataSet_Period_R.setConnection(&ADOConnection1);
    ADODataSet_Period_R.setUpdateTable(QStringLiteral("Период_ТипОсн"), QStringLiteral("ID"));

    DBEdit_months = new DbLineEdit;
    DBEdit_months->setObjectName(QStringLiteral("DBEdit_months"));
    DBEdit_months->bind(&ADODataSet_Period_R, QStringLiteral("КолМесяцев"));
    DBEdit_note = new DbLineEdit;
    DBEdit_note->setObjectName(QStringLiteral("DBEdit_note"));
    DBEdit_note->bind(&ADODataSet_Period_R, QStringLiteral("Примечание"));
    DBEdit_note->setFixedSize(ui::px(345), ui::px(132));
    DBEdit_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), QStringLiteral("OK"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), QStringLiteral("Отмена"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Кол-во месяцев")));
    layout->addWidget(DBEdit_months);
    layout->addWidget(new QLabel(QStringLiteral("Примечание")));
    layout->addWidget(DBEdit_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
}

void TForm_Period_R::BitBtn1Click()
{
    // A refused change keeps the editor open with what was typed, so nothing is lost.
    if (ADODataSet_Period_R.isEditing() && !ui::guarded([this] { ADODataSet_Period_R.post(); }))
        return;
    ui::guarded([this] { m_list.BitBtn11Click(); });
    accept();
}

void TForm_Period_R::BitBtn2Click()
{
    if (ADODataSet_Period_R.isEditing())
        ADODataSet_Period_R.cancel();
    reject();
}
