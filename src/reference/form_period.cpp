/*
 * Shows the averaging period of each tooling type and edits one row at a time. The list dialog
 * re-reads its read-only dataset on every show. Its refresh runs prov_add_Период_ТипОсн on the
 * connection and reads the list again. The edit button builds a TForm_Period_R, points its dataset
 * at the current row by ID and runs it modally. The editor posts through its own updatable dataset
 * and then calls the list's refresh, so a saved number shows in the list at once.
 */
#include "reference/form_period.h"

#include "db/connection.h"
#include "ui/boundcontrols.h"
#include "ui/datagrid.h"
#include "ui/entrycheck.h"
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

using namespace Qt::StringLiterals;

TForm_Period::TForm_Period(Connection& ADOConnection1, QWidget* parent)
    : QDialog(parent), m_connection(ADOConnection1)
{
    setObjectName(u"Form_Period"_s);
    setWindowTitle(u"Настройка периода для расчета Среднемесячного расхода"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));
    resize(ui::px(700), ui::px(560));

    MemTableEh_per.setObjectName(u"MemTableEh_per"_s);
    MemTableEh_per.setConnection(&ADOConnection1);
    MemTableEh_per.setCommandText(listStatement());
    // The list is never edited in place; changes go through the editor's dataset.
    MemTableEh_per.setReadOnly(true);

    DBGridEh2 = new DataGrid;
    DBGridEh2->setObjectName(u"DBGridEh2"_s);
    DBGridEh2->setDataset(&MemTableEh_per);
    DBGridEh2->setColumns({
        {u"ID"_s, {}, 0, 0, false},
        {u"Вид_Оснастки"_s, {}, 222, 0, true},
        {u"Тип_Оснастки"_s, {}, 232, 0, true},
        {u"КолМесяцев"_s, {}, 0, 0, true},
    });
    DBGridEh2->setReadOnly(true);
    DBGridEh2->useListSwitches();
    DBGridEh2->setFilterRowVisible(true);
    DBGridEh2->setRecordNumbersVisible(true);
    DBGridEh2->setColumnLinesToBottom(true);
    // Titles wrap and keep their words whole, so "КолМесяцев" is never cut.
    DBGridEh2->setMultiLineTitles(true);

    auto* bottom = new QWidget;
    bottom->setFixedHeight(ui::px(41));
    BitBtn1 = new QPushButton(u"Редактировать"_s);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    BitBtn11 = new QPushButton;
    BitBtn11->setObjectName(u"BitBtn11"_s);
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
    return u"SELECT TOP (100) PERCENT dbo.Период_ТипОсн.ID, dbo.Таблица_Виды_Оснастки.Вид_Оснастки, "
           "dbo.Таблица_Типы_Оснастки.Тип_Оснастки, \r\n"
           "               dbo.Период_ТипОсн.КолМесяцев\r\n"
           "FROM  dbo.Таблица_Типы_Оснастки INNER JOIN\r\n"
           "               dbo.Период_ТипОсн ON dbo.Таблица_Типы_Оснастки.Код_Типа = "
           "dbo.Период_ТипОсн.Код_Типа "
           "INNER "
           "JOIN\r\n"
           "               dbo.Таблица_Виды_Оснастки ON dbo.Таблица_Типы_Оснастки.Признак_Группы = "
           "dbo.Таблица_Виды_Оснастки.Признак_Оснастки\r\n"
           "ORDER BY dbo.Таблица_Виды_Оснастки.Вид_Оснастки, dbo.Таблица_Типы_Оснастки.Тип_Оснастки"_s;
}

QString TForm_Period::editorStatement(qint64 id)
{
    // The ID is appended as a number: ID 42 gives "…WHERE ID =42".
    return u"SELECT * FROM  dbo.Период_ТипОсн WHERE ID ="_s + QString::number(id);
}

void TForm_Period::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ui::guarded([this] { FormShow(); });
}

void TForm_Period::reopen()
{
    // Closing before opening forces a fresh read even when the list is already open.
    MemTableEh_per.close();
    MemTableEh_per.open();
}

void TForm_Period::FormShow()
{
    reopen();
}

void TForm_Period::BitBtn11Click()
{
    // The current ID is taken before the re-read moves the current row, and is located again
    // afterwards; with the list closed no row is sought.
    const QVariant id = MemTableEh_per.isOpen() ? MemTableEh_per.value(u"ID"_s) : QVariant();
    m_connection.exec(u"exec prov_add_Период_ТипОсн"_s);
    reopen();
    if (!id.isNull())
        MemTableEh_per.locate(u"ID"_s, id);
}

void TForm_Period::BitBtn1Click()
{
    // The editor is a local modal dialog, living only until modalRunner returns; it keeps a
    // reference to this list for the refresh after saving.
    TForm_Period_R editor(m_connection, *this, this);
    // With the list closed the editor is asked for ID 0.
    const qint64 id = MemTableEh_per.isOpen() ? MemTableEh_per.value(u"ID"_s).toLongLong() : 0;
    // Closed first so that open reads the new statement rather than keeping the earlier row.
    editor.ADODataSet_Period_R.close();
    editor.ADODataSet_Period_R.setCommandText(editorStatement(id));
    editor.ADODataSet_Period_R.open();
    modalRunner().run(editor);
}

TForm_Period_R::TForm_Period_R(Connection& ADOConnection1, TForm_Period& list, QWidget* parent)
    : QDialog(parent), m_list(list)
{
    setObjectName(u"Form_Period_R"_s);
    setWindowTitle(u"Редактирование кол-ва Месяцев"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));

    ADODataSet_Period_R.setObjectName(u"ADODataSet_Period_R"_s);
    ADODataSet_Period_R.setConnection(&ADOConnection1);
    // Edits made through the bound boxes are written back to Период_ТипОсн by the row's ID.
    ADODataSet_Period_R.setUpdateTable(u"Период_ТипОсн"_s, u"ID"_s);

    DBEdit_months = new DbLineEdit;
    DBEdit_months->setObjectName(u"DBEdit_months"_s);
    DBEdit_months->bind(&ADODataSet_Period_R, u"КолМесяцев"_s);
    DBEdit_note = new DbLineEdit;
    DBEdit_note->setObjectName(u"DBEdit_note"_s);
    DBEdit_note->bind(&ADODataSet_Period_R, u"Примечание"_s);
    DBEdit_note->setFixedSize(ui::px(345), ui::px(132));
    DBEdit_note->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    BitBtn1 = new QPushButton(style()->standardIcon(QStyle::SP_DialogOkButton), u"OK"_s);
    BitBtn1->setObjectName(u"BitBtn1"_s);
    // OK is the default button, so Enter in either box saves.
    BitBtn1->setDefault(true);
    BitBtn2 = new QPushButton(style()->standardIcon(QStyle::SP_DialogCancelButton), u"Отмена"_s);
    BitBtn2->setObjectName(u"BitBtn2"_s);
    connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(); });
    connect(BitBtn2, &QPushButton::clicked, this, [this] { BitBtn2Click(); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(u"Кол-во месяцев"_s));
    layout->addWidget(DBEdit_months);
    layout->addWidget(new QLabel(u"Примечание"_s));
    layout->addWidget(DBEdit_note);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);
}

void TForm_Period_R::BitBtn1Click()
{
    // A box shows what would be stored: "12a" is no number of months, and nothing of it is written.
    if (!ui::checkEntries({{DBEdit_months, u"Кол-во месяцев"_s}}))
        return;
    // A refused change keeps the editor open with what was typed, so nothing is lost.
    if (ADODataSet_Period_R.isEditing() && !ui::guarded([this] { ADODataSet_Period_R.post(); }))
        return;
    // The change is already posted, so a failing refresh does not stop the editor from closing.
    ui::guarded([this] { m_list.BitBtn11Click(); });
    accept();
}

void TForm_Period_R::BitBtn2Click()
{
    // Discards the typed values so the dataset is not left in edit state.
    if (ADODataSet_Period_R.isEditing())
        ADODataSet_Period_R.cancel();
    reject();
}
