/*
 * The shortage tab: a filter strip, a colour legend, a read-only grid over the shortage view, and
 * a bottom strip with counters, navigator and command buttons. The list is read by the load button
 * for the user given to setUpForUser; the same load reads the pending requests whose numbers
 * become row badges, and only a complete load enables the filter boxes and buttons. The four boxes
 * rebuild one filter text, and the dataset's open, scroll, reset and reorder signals keep the
 * field indexes and counters current. Cells are coloured by shortage::cellHolder with colours read
 * back from the legend boxes, and adding to a request is handed to AddToRequestCommand.
 */
#include "shortage/shortagetab.h"

#include "shortage/addtorequest.h"
#include "shortage/shortagerules.h"
#include "ui/exporttoexcel.h"
#include "ui/guard.h"
#include "ui/recordnavigator.h"
#include "ui/uihelpers.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QVBoxLayout>
#include <functional>

using namespace Qt::StringLiterals;

namespace {

constexpr quint32 redValue = 3092479;    // rgb(255, 47, 47)
constexpr quint32 greenValue = 14024618; // rgb(170, 255, 213)
constexpr quint32 blueValue = 16777162;  // rgb(202, 255, 255)

// The legend boxes double as the colour store: the cell painter reads their Base colour back, so
// the cells take whatever colour the box holds.
QLineEdit* colourHolder(quint32 value, QWidget* parent)
{
    auto* holder = new QLineEdit(parent);
    holder->setReadOnly(true);
    holder->setFocusPolicy(Qt::NoFocus);
    holder->setFixedSize(ui::px(25), ui::px(21));
    QPalette colours = holder->palette();
    colours.setColor(QPalette::Base, ui::colorFromBgr(value));
    holder->setPalette(colours);
    return holder;
}

QColor holderColour(const QLineEdit* holder)
{
    return holder->palette().color(QPalette::Base);
}

// The counters are borderless boxes that show a number.
QLineEdit* counterBox(QWidget* parent)
{
    auto* box = new QLineEdit(parent);
    box->setFrame(false);
    box->setReadOnly(true);
    box->setFocusPolicy(Qt::NoFocus);
    box->setFixedWidth(ui::px(57));
    return box;
}

// A grid column: the title empty for the field name, widths in pixels at 120 dpi (0: default, no
// maximum).
GridColumn column(const QString& field, const QString& title, int width, int maxWidth, bool visible = true)
{
    GridColumn result;
    result.field = field;
    result.title = title;
    result.width = width;
    result.maxWidth = maxWidth;
    result.visible = visible;
    return result;
}

} // namespace

ShortageTab::ShortageTab(Connection& ADOConnection1, RequestOperations& requests, QWidget* parent)
    : QWidget(parent), m_connection(ADOConnection1)
{
    setObjectName(u"TabSheet_Def"_s);
    setFont(ui::designFont(u"Tahoma"_s, 15));
    MemTableEh_Def.setObjectName(u"MemTableEh_Def"_s);
    // The command text is replaced by loadStatement before each open in BitBtn_zag_defClick.
    MemTableEh_Def.setConnection(&m_connection);
    MemTableEh_Def.setReadOnly(true);
    MemTableEh_Def.setCommandText(u"select * from View_Дефицит"_s);
    // One warning icon, taken once, serves every badged row.
    m_pendingIcon = style()->standardIcon(QStyle::SP_MessageBoxWarning);
    buildLayout();
    // The command needs the grid, so it is made after buildLayout; connectHandlers comes last
    // because it wires buttons that buildLayout creates.
    m_addToRequest = std::make_unique<AddToRequestCommand>(m_connection, requests, *DBGridEh_def);
    connectHandlers();
}

ShortageTab::~ShortageTab() = default;

// ---------------------------------------------------------------------------------------------
// Layout

void ShortageTab::buildLayout()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(buildFilterStrip());
    layout->addWidget(buildLegendStrip());
    // buildGrid sets DBGridEh_def instead of returning it, so it must run before the grid is
    // added.
    buildGrid();
    // Stretch 1 lets the grid alone grow with the tab while the three strips keep their fixed
    // heights.
    layout->addWidget(DBGridEh_def, 1);
    layout->addWidget(buildBottomStrip());
}

QWidget* ShortageTab::buildFilterStrip()
{
    Panel_top1 = new QWidget(this);
    Panel_top1->setObjectName(u"Panel_top1"_s);
    Panel_top1->setFixedHeight(ui::px(60));
    auto* strip = new QHBoxLayout(Panel_top1);
    strip->setContentsMargins(ui::px(4), 0, ui::px(8), ui::px(2));

    GroupBox_f = new QGroupBox(u"Фильтр"_s, Panel_top1);
    GroupBox_f->setObjectName(u"GroupBox_f"_s);
    auto* boxes = new QHBoxLayout(GroupBox_f);
    boxes->setContentsMargins(ui::px(8), ui::px(2), ui::px(8), ui::px(2));
    boxes->setSpacing(ui::px(20));
    CheckBox_dvig = new QCheckBox(u"Только с движением за период"_s, GroupBox_f);
    CheckBox_dvig->setObjectName(u"CheckBox_dvig"_s);
    CheckBox_no_dvig = new QCheckBox(u"Без движения"_s, GroupBox_f);
    CheckBox_no_dvig->setObjectName(u"CheckBox_no_dvig"_s);
    CheckBox_R_dop = new QCheckBox(u"Расчетный остаток меньше Допустимого"_s, GroupBox_f);
    CheckBox_R_dop->setObjectName(u"CheckBox_R_dop"_s);
    CheckBox_R_nul = new QCheckBox(u"Расчетный остаток <0"_s, GroupBox_f);
    CheckBox_R_nul->setObjectName(u"CheckBox_R_nul"_s);
    // This is only the order on screen; the filter text orders its conditions by FilterBoxes.
    for (QCheckBox* box : {CheckBox_dvig, CheckBox_no_dvig, CheckBox_R_dop, CheckBox_R_nul})
        boxes->addWidget(box);
    strip->addWidget(GroupBox_f);
    // The stretch pushes the load button to the right edge.
    strip->addStretch();

    BitBtn_zag_def = new QPushButton(u"Загрузить данные"_s, Panel_top1);
    BitBtn_zag_def->setObjectName(u"BitBtn_zag_def"_s);
    BitBtn_zag_def->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    BitBtn_zag_def->setMinimumHeight(ui::px(33));
    strip->addWidget(BitBtn_zag_def, 0, Qt::AlignVCenter);
    return Panel_top1;
}

QWidget* ShortageTab::buildLegendStrip()
{
    Panel_top2 = new QWidget(this);
    Panel_top2->setObjectName(u"Panel_top2"_s);
    Panel_top2->setFixedHeight(ui::px(31));
    auto* strip = new QHBoxLayout(Panel_top2);
    strip->setContentsMargins(ui::px(8), 0, ui::px(8), 0);
    strip->setSpacing(ui::px(6));

    Edit_color_red = colourHolder(redValue, Panel_top2);

    Edit_color_red->setObjectName(u"Edit_color_red"_s);
    Edit_color_green = colourHolder(greenValue, Panel_top2);
    Edit_color_green->setObjectName(u"Edit_color_green"_s);
    Edit_color_blue = colourHolder(blueValue, Panel_top2);
    Edit_color_blue->setObjectName(u"Edit_color_blue"_s);
    // Hidden from the legend, but the painter still reads the actual stock colour from it.
    Edit_color_blue->hide();
    Label3 = new QLabel(u"Расчетный Остаток < Допустимого Остатка  "_s, Panel_top2);
    Label3->setObjectName(u"Label3"_s);
    Label4 = new QLabel(u"(ФактОстаток и Заказано) > Расчетного Остатка"_s, Panel_top2);
    Label4->setObjectName(u"Label4"_s);
    strip->addWidget(Edit_color_red);
    strip->addWidget(Label3);
    strip->addWidget(Edit_color_green);
    strip->addWidget(Label4);
    strip->addWidget(Edit_color_blue);
    strip->addStretch();
    return Panel_top2;
}

// Код_Оснастки is kept as a hidden column; Код_Цеха, which the row badges read, is no column at
// all and is found by fieldIndex on the dataset.
QList<GridColumn> ShortageTab::gridColumns()
{
    return {
        column(u"Код_Оснастки"_s, QString(), 0, 0, false),
        column(u"Тип_Оснастки"_s, u"Тип Оснастки"_s, 128, 0),
        column(u"Цех"_s, QString(), 48, 50),
        column(u"Обозначение"_s, u"Оснастка|Обозначение"_s, 166, 0),
        column(u"Наименование"_s, u"Оснастка|Наименование"_s, 126, 0),
        column(u"Период"_s, QString(), 65, 90),
        column(u"Списано_за_Период"_s, u"Списано за Период"_s, 63, 90),
        column(u"Среднемес_Расход"_s, u"Среднемес. Расход"_s, 0, 90),
        column(u"Факт_Остаток"_s, u"Факт. Остаток"_s, 0, 85),
        column(u"Расч_Ост"_s, u"Расчетный Остаток"_s, 90, 90),
        column(u"Допустимый_Остаток"_s, u"Допустимый Остаток"_s, 0, 100),
        column(u"Заказано"_s, QString(), 63, 90),
        column(u"Плюс_Остаток_Заказано"_s, u"Сумма ФактОстаток и Заказано"_s, 65, 110),
        column(u"Код_Цеха_Изг"_s, QString(), 0, 0, false),
        column(u"Изготовитель"_s, QString(), 81, 0),
    };
}

void ShortageTab::buildGrid()
{
    DBGridEh_def = new DataGrid(this);
    DBGridEh_def->setObjectName(u"DBGridEh_def"_s);
    DBGridEh_def->setReadOnly(true);
    // Row marks are the selection that the add command reads through markedRowIds.
    DBGridEh_def->setRowMarksEnabled(true);
    DBGridEh_def->setFilterRowVisible(true);
    DBGridEh_def->setFindEnabled(true);
    DBGridEh_def->setColumnsResizable(true);
    DBGridEh_def->setFitWidths(true);
    DBGridEh_def->setColumns(gridColumns());
    DBGridEh_def->setDataset(&MemTableEh_Def);
    DBGridEh_def->setCellPainter(cellColours());
    // Both callbacks are asked for each painted row; the badge hook gives no badge while the
    // dataset is closed or its key fields are missing.
    DBGridEh_def->setRowBadgeHook([this](int position) { return DBGridEh_defRowBadge(position); });
    DBGridEh_def->setExportName(u"Дефицит"_s);
}

CellPainter ShortageTab::cellColours() const
{
    // bind_front fixes this as the object, leaving position, field and colours for the grid to
    // pass.
    return std::bind_front(&ShortageTab::DBGridEh_defDrawColumnCell, this);
}

QWidget* ShortageTab::buildBottomStrip()
{
    Panel_bot_def = new QWidget(this);
    Panel_bot_def->setObjectName(u"Panel_bot_def"_s);
    Panel_bot_def->setFixedHeight(ui::px(41));
    auto* strip = new QHBoxLayout(Panel_bot_def);
    strip->setContentsMargins(ui::px(8), 0, ui::px(8), 0);
    strip->setSpacing(ui::px(6));

    // Edit_nz is written only by MemTableEh_DefAfterScroll; Edit_Count is written there and also
    // by Requery_Def after each filter change.
    Edit_nz = counterBox(Panel_bot_def);

    Edit_nz->setObjectName(u"Edit_nz"_s);
    Edit_Count = counterBox(Panel_bot_def);
    Edit_Count->setObjectName(u"Edit_Count"_s);
    cxDBNavigator1 = new RecordNavigator(Panel_bot_def);
    cxDBNavigator1->setObjectName(u"cxDBNavigator1"_s);
    cxDBNavigator1->setDataset(&MemTableEh_Def);
    using Button = RecordNavigator::Button;
    // Only browsing, bookmark and filter buttons; the dataset is read-only, so no editing buttons
    // are shown.
    cxDBNavigator1->setVisibleButtons({Button::First, Button::PriorPage, Button::Prior, Button::Next,
                                       Button::NextPage, Button::Last, Button::SaveBookmark,
                                       Button::GotoBookmark, Button::Filter});
    strip->addWidget(new QLabel(u"Запись"_s, Panel_bot_def));
    strip->addWidget(Edit_nz);
    strip->addWidget(new QLabel(u"Записей:"_s, Panel_bot_def));
    strip->addWidget(Edit_Count);
    strip->addWidget(cxDBNavigator1);
    // Two equal stretches around the wait label centre it between the navigator and the buttons.
    strip->addStretch(1);

    Label_wait = new QLabel(u"Подождите..."_s, Panel_bot_def);
    Label_wait->setObjectName(u"Label_wait"_s);
    Label_wait->setFont(ui::designFont(u"Tahoma"_s, 15, true));
    QPalette red = Label_wait->palette();
    red.setColor(QPalette::WindowText, Qt::red);
    Label_wait->setPalette(red);
    // It keeps its place while hidden, so that showing it does not shift the strip.
    QSizePolicy keepPlace = Label_wait->sizePolicy();
    keepPlace.setRetainSizeWhenHidden(true);
    Label_wait->setSizePolicy(keepPlace);
    Label_wait->hide();
    strip->addWidget(Label_wait);
    strip->addStretch(1);

    BitBtn_xls_def = new QPushButton(u"Экспорт в Excel"_s, Panel_bot_def);
    BitBtn_xls_def->setObjectName(u"BitBtn_xls_def"_s);
    BitBtn_xls_def->setIcon(excelexport::icon());
    BitBtn_xls_def->setToolTip(excelexport::commandText());
    // The three command buttons stay disabled until a load succeeds.
    BitBtn_xls_def->setEnabled(false);
    BitBtn_add_za = new QPushButton(u"Добавить в заявку"_s, Panel_bot_def);
    BitBtn_add_za->setObjectName(u"BitBtn_add_za"_s);
    BitBtn_add_za->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    BitBtn_add_za->setEnabled(false);
    BitBtn_ref_def = new QPushButton(Panel_bot_def);
    BitBtn_ref_def->setObjectName(u"BitBtn_ref_def"_s);
    BitBtn_ref_def->setIcon(style()->standardIcon(QStyle::SP_BrowserReload));
    BitBtn_ref_def->setToolTip(u"Обновить"_s);
    BitBtn_ref_def->setEnabled(false);
    strip->addWidget(BitBtn_xls_def);
    strip->addWidget(BitBtn_add_za);
    strip->addWidget(BitBtn_ref_def);
    return Panel_bot_def;
}

void ShortageTab::connectHandlers()
{
    ui::connectGuarded(BitBtn_zag_def, [this] { BitBtn_zag_defClick(); });
    ui::connectGuarded(BitBtn_add_za, [this] { BitBtn_add_zaClick(); });
    ui::connectGuarded(BitBtn_xls_def, [this] { BitBtn_xls_defClick(); });
    // "Без движения" rebuilds the filter like the other three boxes: otherwise its tick would only
    // take effect at the next click on another box, and the list would not match the boxes.
    for (QCheckBox* box : {CheckBox_R_dop, CheckBox_R_nul, CheckBox_dvig, CheckBox_no_dvig})
        ui::connectGuarded(box, [this] { Requery_Def(); });
    // "Обновить" has no action: the list is read once per run.

    connect(&MemTableEh_Def, &Dataset::afterOpen, this, &ShortageTab::rememberStockFields);
    // Both afterOpen slots look the field indexes up again at every open, so the painter and the
    // badge hook use positions of the current result.
    connect(&MemTableEh_Def, &Dataset::afterOpen, this, &ShortageTab::rememberKeyFields);
    connect(&MemTableEh_Def, &Dataset::afterScroll, this, &ShortageTab::MemTableEh_DefAfterScroll);
    // The grid's filter row changes the count without necessarily moving the current row.
    connect(&MemTableEh_Def, &Dataset::reset, this, &ShortageTab::MemTableEh_DefAfterScroll);
    // Sorting by a title reorders the rows and can change the current record number.
    connect(&MemTableEh_Def, &Dataset::reordered, this, &ShortageTab::MemTableEh_DefAfterScroll);
    // The navigator's filter button only moves focus to the grid's filter row.
    connect(cxDBNavigator1, &RecordNavigator::filterRequested, DBGridEh_def, &DataGrid::focusFilterRow);
}

void ShortageTab::setUpForUser(const TTek_polz& user)
{
    m_user = user;
    // Closing returns the tab to its unloaded state, so the next press of the load button reads
    // the list for this user; the filter boxes wait for that load.
    MemTableEh_Def.close();
    GroupBox_f->setEnabled(false);
    DBGridEh_def->setMultiLineTitles(true);
}

// ---------------------------------------------------------------------------------------------
// Loading and filtering

void ShortageTab::setWaiting(bool waiting)
{
    // repaint draws at once rather than on a later event pass, so the label shows before the
    // blocking load or filter runs.
    Label_wait->setVisible(waiting);
    window()->repaint();
}

void ShortageTab::BitBtn_zag_defClick()
{
    // Once open, the list stays as loaded; it is read again only after something closes it, such
    // as setUpForUser.
    if (MemTableEh_Def.isOpen())
        return;
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor however the function leaves, an exception included.
    const auto normalCursor = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    MemTableEh_Def.close();
    MemTableEh_Def.setCommandText(shortage::loadStatement(m_user));
    setWaiting(true);
    {
        // Undone whether the view opens or fails, so that a failed load leaves a usable tab from
        // which the user can simply try again.
        MemTableEh_Def.disableControls();
        const auto resume = qScopeGuard([this] {
            setWaiting(false);
            MemTableEh_Def.enableControls();
        });
        // Filtering is switched off before opening, so the new rows show whole; ticked boxes apply
        // again at their next change.
        MemTableEh_Def.setFiltered(false);
        MemTableEh_Def.open();
        // The list counts as loaded only with its flags: a planner must not mark rows unwarned.
        try {
            m_pending.read(m_connection, m_user);
        } catch (...) {
            // Closing marks the load as failed, so isOpen stays false and the next click repeats
            // both reads.
            MemTableEh_Def.close();
            throw;
        }
    }
    // Reached only when both reads succeeded; any throw skips the enabling.
    GroupBox_f->setEnabled(true);
    BitBtn_xls_def->setEnabled(true);
    BitBtn_add_za->setEnabled(true);
    BitBtn_ref_def->setEnabled(true);
}

void ShortageTab::Requery_Def()
{
    if (!MemTableEh_Def.isOpen())
        return;
    // Arguments follow the field order of FilterBoxes; ticking "Без движения" and "Расчетный
    // остаток <0" gives "(Расч_Ост < 0) and (Списано_за_Период IS NULL)".
    const QString text = shortage::filterText({CheckBox_R_dop->isChecked(), CheckBox_R_nul->isChecked(),
                                               CheckBox_dvig->isChecked(), CheckBox_no_dvig->isChecked()});
    setWaiting(true);
    const auto done = qScopeGuard([this] { setWaiting(false); });
    // One pass over the rows: the new text replaces the old one while filtering stays on.
    MemTableEh_Def.setFilterText(text);
    MemTableEh_Def.setFiltered(true);
    // Counted after filtering, so the counter shows the rows that pass; Edit_nz is left to the
    // scroll handler.
    Edit_Count->setText(QString::number(MemTableEh_Def.recordCount()));
}

void ShortageTab::MemTableEh_DefAfterScroll()
{
    // Signals that come while the dataset is closed leave the counters with their last text.
    if (!MemTableEh_Def.isOpen())
        return;
    Edit_nz->setText(QString::number(MemTableEh_Def.recNo()));
    Edit_Count->setText(QString::number(MemTableEh_Def.recordCount()));
}

// ---------------------------------------------------------------------------------------------
// Colouring

QColor ShortageTab::redColour() const
{
    return holderColour(Edit_color_red);
}

QColor ShortageTab::greenColour() const
{
    return holderColour(Edit_color_green);
}

QColor ShortageTab::blueColour() const
{
    return holderColour(Edit_color_blue);
}

void ShortageTab::rememberStockFields()
{
    m_stock.actual = MemTableEh_Def.fieldIndex(u"Факт_Остаток"_s);
    m_stock.calculated = MemTableEh_Def.fieldIndex(u"Расч_Ост"_s);
    m_stock.allowed = MemTableEh_Def.fieldIndex(u"Допустимый_Остаток"_s);
    m_stock.plusOrdered = MemTableEh_Def.fieldIndex(u"Плюс_Остаток_Заказано"_s);
}

void ShortageTab::rememberKeyFields()
{
    m_keys.item = MemTableEh_Def.fieldIndex(u"Код_Оснастки"_s);
    m_keys.workshop = MemTableEh_Def.fieldIndex(u"Код_Цеха"_s);
}

RowBadge ShortageTab::DBGridEh_defRowBadge(int position) const
{
    // Without the item and workshop indexes there is nothing to look up, so no badge is drawn.
    if (!MemTableEh_Def.isOpen() || m_keys.item < 0 || m_keys.workshop < 0)
        return {};
    // Keys are read as 64-bit numbers to match the map built by PendingRequests::read; a null
    // value reads as 0.
    const QStringList numbers =
        m_pending.numbers(MemTableEh_Def.valueAt(position, m_keys.item).toLongLong(),
                          MemTableEh_Def.valueAt(position, m_keys.workshop).toLongLong());
    if (numbers.isEmpty())
        return {};
    return {m_pendingIcon, PendingRequests::toolTip(numbers)};
}

void ShortageTab::DBGridEh_defDrawColumnCell(int position, int field, CellColours& colours) const
{
    using shortage::StockColumn;
    // The field is matched against the four remembered indexes in turn; any other column keeps the
    // grid's colours without reading the row.
    StockColumn column = StockColumn::Other;
    if (field == m_stock.actual)
        column = StockColumn::ActualStock;
    else if (field == m_stock.calculated)
        column = StockColumn::CalculatedStock;
    else if (field == m_stock.allowed)
        column = StockColumn::AllowedStock;
    else if (field == m_stock.plusOrdered)
        column = StockColumn::StockPlusOrdered;
    if (column == StockColumn::Other)
        return;
    // The three values come from the painted row whatever the column; calculated 3 and allowed 5,
    // for example, turn both those cells red.
    const shortage::Holder holder =
        shortage::cellHolder(column, MemTableEh_Def.valueAt(position, m_stock.calculated),
                             MemTableEh_Def.valueAt(position, m_stock.allowed),
                             MemTableEh_Def.valueAt(position, m_stock.plusOrdered));
    // None leaves colours.background as the grid set it.
    switch (holder) {
    case shortage::Holder::None:
        break;
    case shortage::Holder::Red:
        colours.background = redColour();
        break;
    case shortage::Holder::Green:
        colours.background = greenColour();
        break;
    case shortage::Holder::Blue:
        colours.background = blueColour();
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Adding to the request

void ShortageTab::BitBtn_add_zaClick()
{
    // Forwarded unchanged to AddToRequestCommand; its DbError passes through to the caller.
    m_addToRequest->BitBtn_add_zaClick();
}

void ShortageTab::add_sp()
{
    // The same command without the approval check, also forwarded unchanged.
    m_addToRequest->add_sp();
}

// ---------------------------------------------------------------------------------------------
// Export

void ShortageTab::BitBtn_xls_defClick()
{
    // The grid exports under the name set in buildGrid.
    DBGridEh_def->exportToExcel();
}
