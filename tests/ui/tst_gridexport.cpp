/*
 * Exercises the Excel export of a DataGrid through three entry points: GridExport, which writes a
 * grid to a file and reports an Outcome; the file name and caption helpers of excelexport; and the
 * exportGridToExcel command, which asks its questions through scripted message and dialog
 * services. Most tests build a ToolGrid, write it to a fresh temporary folder with written() and
 * inspect the result through XlsxContent. The expected cells, colours, widths and merges are
 * worked out from the visible state of the grid: its column order, titles, sort, filter and
 * painter. The file-handling tests also check what is left in the folder after a cancel or a
 * failure.
 */
#include "common/scripted.h"
#include "common/xlsxcontent.h"
#include "ui/datagrid.h"
#include "ui/exporttoexcel.h"
#include "ui/gridexport.h"
#include "ui/gridheader.h"
#include "ui/services.h"
#include "ui_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace Qt::StringLiterals;

namespace {

// In the ARGB hex that XlsxContent reports, these are FFAAFFD5, FFFF2F2F and FFFFFFF2, the values
// the colour tests expect.
const QColor green(170, 255, 213);
const QColor red(255, 47, 47);
const QColor yellow(255, 255, 242);

// A grid as a user left it, over a dataset of every kind of field:
//
//  Код Обозначение Наименование Кол Остаток Утв   Дата        Изменено
//   1  А-1         Фреза         7   5.5    true  01.03.2024  01.03.2024 0:00
//   2  А-2         Сверло        3   null   false 02.03.2024  02.03.2024 12:00
//   3  Б-1         Метчик        null -3    true  null        null
//   4  Б-2         Развёртка     12  12     false 31.12.2023  31.12.2023 6:00
//
// Код hidden; "Оснастка|Обозначение" and "Оснастка|Наименование" on two levels; Остаток titled
// "Остаток на складе сегодня" in a narrow column; Дата moved before Кол and tinted yellow; sorted by
// Обозначение descending and filtered to a known Остаток, so the rows stand as Б-2, Б-1, А-1. The painting
// hook makes an approved row green with black text and a negative Остаток red.
struct ToolGrid
{
    // The dataset is opened before the columns and the grid are bound to it, so that fieldIndex()
    // already resolves the names used below.
    ToolGrid()
    {
        data.openWith(
            {{u"Код"_s, FieldKind::Integer},
             {u"Обозначение"_s, FieldKind::Text},
             {u"Наименование"_s, FieldKind::Text},
             {u"Кол"_s, FieldKind::Integer},
             {u"Остаток"_s, FieldKind::Number},
             {u"Утв"_s, FieldKind::Boolean},
             {u"Дата"_s, FieldKind::Date},
             {u"Изменено"_s, FieldKind::DateTime}},
            {{1, u"А-1"_s, u"Фреза"_s, 7, 5.5, true, QDate(2024, 3, 1), QDateTime({2024, 3, 1}, {0, 0})},
             {2, u"А-2"_s, u"Сверло"_s, 3, QVariant(), false, QDate(2024, 3, 2),
              QDateTime({2024, 3, 2}, {12, 0})},
             {3, u"Б-1"_s, u"Метчик"_s, QVariant(), -3, true, QVariant(), QVariant()},
             {4, u"Б-2"_s, u"Развёртка"_s, 12, 12, false, QDate(2023, 12, 31),
              QDateTime({2023, 12, 31}, {6, 0})}});
        grid.setColumns({
            {u"Код"_s, {}, 50, 0, false},
            {u"Обозначение"_s, u"Оснастка|Обозначение"_s, 150},
            {u"Наименование"_s, u"Оснастка|Наименование"_s, 125},
            {u"Кол"_s, u"Кол-во"_s, 100},
            {u"Остаток"_s, u"Остаток на складе сегодня"_s, 75},
            {u"Утв"_s, u"Утверждена"_s, 50},
            {u"Дата"_s, {}, 100, 0, true, false, yellow},
            {u"Изменено"_s, {}, 175},
        });
        grid.setDataset(&data);
        grid.setMultiLineTitles(true);
        grid.setRowMarksEnabled(true);
        GridHeader& header = *grid.titleHeader();
        // Moves Дата into Кол's visual slot, which puts Дата just before Кол and shifts the later
        // columns right.
        header.moveSection(header.visualIndex(field(u"Дата"_s)), header.visualIndex(field(u"Кол"_s)));
        grid.sortByTitle(field(u"Обозначение"_s), false);
        grid.sortByTitle(field(u"Обозначение"_s), false);
        // This drops А-2, whose Остаток is null, leaving three rows. Sorted by Обозначение
        // descending, they stand as Б-2, Б-1, А-1.
        data.setFilterText(u"(Остаток IS NOT NULL)"_s);
        data.setFiltered(true);
        grid.resize(900, 300);
        grid.setCellPainter(colours());
    }

    int field(const QString& name) const { return data.fieldIndex(name); }
    // Scans the records by position and maps the designation to its stable row id, which
    // setMarked() takes. It returns -1 when no record matches.
    Dataset::RowId row(const QString& designation) const
    {
        for (int position = 0; position < data.recordCount(); ++position) {
            if (data.textAt(position, field(u"Обозначение"_s)) == designation)
                return data.rowId(position);
        }
        return -1;
    }
    // Captures this, so the painter reads this object's data. The approval tint is set first, and
    // a negative Остаток then overrides only the background. For example, Б-1 (approved, −3) gets
    // a red fill with black text.
    CellPainter colours() const
    {
        return [this](int position, int column, CellColours& colours) {
            if (data.valueAt(position, field(u"Утв"_s)).toBool()) {
                colours.background = green;
                colours.text = Qt::black;
            }
            if (column == field(u"Остаток"_s) && data.valueAt(position, column).toDouble() < 0)
                colours.background = red;
        };
    }

    // Declared before grid, so grid is destroyed first and the dataset pointer it holds stays
    // valid for the grid's whole lifetime.
    Dataset data;
    DataGrid grid;
};

// The files a folder holds, hidden ones included: a partial file must never be left behind.
QStringList filesIn(const QString& folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden, QDir::Name);
}

QString today()
{
    // The ISO day that the save dialog is expected to append to the proposed file name.
    return QDate::currentDate().toString(u"yyyy-MM-dd"_s);
}

} // namespace

class tst_gridexport : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void titlesTakeTwoRowsWithTheUpperTitleMerged();
    void rowsAndColumnsStandAsOnScreen();
    void valuesKeepTheirKinds_data();
    void valuesKeepTheirKinds();
    void cellsKeepTheGridsColours_data();
    void cellsKeepTheGridsColours();
    void titleRowsAreFrozenAndFiltered();
    void columnsAreAsWideAsOnScreen();
    void onlyTheMarkedRowsWhenAsked();
    void singleLineTitlesTakeOneRow();
    void cancelledExportLeavesNoFile();
    void existingFileIsReplacedOnlyWhenComplete();
    void unwritableFolderIsNamed();
    void fileNameComesFromTheCaptionAndTheDay_data();
    void fileNameComesFromTheCaptionAndTheDay();
    void captionIsTheTabOrTheWindow();
    void commandWritesTheFileChosenInTheDialog();
    void commandAsksWhichRowsWhenRowsAreMarked_data();
    void commandAsksWhichRowsWhenRowsAreMarked();
    void commandShowsWhyAFileCannotBeWritten();
    void commandOnAGridNotYetReadSaysSo();

private:
    // Writes the grid to a file of the test's folder and reads it back.
    XlsxContent written(const ToolGrid& tools, GridExport::Rows rows = GridExport::Rows::All);

    // Recreated by init() before each test, so each test writes into an empty folder. Replacing it
    // removes the previous test's folder.
    std::unique_ptr<QTemporaryDir> m_folder;
};

void tst_gridexport::init()
{
    m_folder = std::make_unique<QTemporaryDir>();
}

// Always writes to the same file name, tools.xlsx, in the test's folder, with the caption
// Инструменты.
XlsxContent tst_gridexport::written(const ToolGrid& tools, GridExport::Rows rows)
{
    const QString path = m_folder->filePath(u"tools.xlsx"_s);
    const auto outcome = GridExport(tools.grid).write(path, u"Инструменты"_s, rows);
    // qFatal aborts the whole run rather than failing one test, since no later check makes sense
    // without a file.
    if (outcome != GridExport::Outcome::Written)
        qFatal("the export was not written");
    return XlsxContent(path);
}

void tst_gridexport::titlesTakeTwoRowsWithTheUpperTitleMerged()
{
    ToolGrid tools;
    const XlsxContent file = written(tools);

    QCOMPARE(file.error(), QString());
    // Код is hidden, so there are seven columns, A to G. The two-level titles share the upper cell
    // "Оснастка" and leave B1 empty. The other titles sit in row 1 with blanks beneath them in row
    // 2.
    QCOMPARE(file.row(1), u"Оснастка||Дата|Кол-во|Остаток на складе сегодня|Утверждена|Изменено"_s);
    QCOMPARE(file.row(2), u"Обозначение|Наименование|||||"_s);
    // A1:B1 joins "Оснастка" over its two columns. Every single-level title is merged down across
    // both title rows.
    QCOMPARE(file.merged(),
             (QStringList{u"A1:B1"_s, u"C1:C2"_s, u"D1:D2"_s, u"E1:E2"_s, u"F1:F2"_s, u"G1:G2"_s}));
    // The narrow column's title wraps onto three lines: one beside "Оснастка", two below it.
    QCOMPARE(file.rowHeight(1), 0.0);
    // Two lines of 15 points each; the one-row layout below needs three lines, 45 points.
    QCOMPARE(file.rowHeight(2), 30.0);
}

void tst_gridexport::rowsAndColumnsStandAsOnScreen()
{
    ToolGrid tools;
    const XlsxContent file = written(tools);

    // Two title rows plus the three rows left by the filter.
    QCOMPARE(file.rowCount(), 5);
    // Dates appear as Excel day serials: 31.12.2023 is 45291, and 6:00 adds a quarter day, giving
    // 45291.25. 01.03.2024 lies 31 + 29 + 1 = 61 days later, at 45352.
    QCOMPARE(file.row(3), u"Б-2|Развёртка|45291|12|12|Нет|45291.25"_s);
    // Null Дата and Изменено give empty cells, and booleans are written as the words Да and Нет.
    QCOMPARE(file.row(4), u"Б-1|Метчик|||-3|Да|"_s);
    QCOMPARE(file.row(5), u"А-1|Фреза|45352|7|5.5|Да|45352"_s);
}

void tst_gridexport::valuesKeepTheirKinds_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("format");
    QTest::newRow("text") << u"A3"_s << u"inlineStr"_s << u"General"_s;
    QTest::newRow("date") << u"C3"_s << u"n"_s << u"dd.mm.yyyy"_s;
    QTest::newRow("integer") << u"D3"_s << u"n"_s << u"0"_s;
    QTest::newRow("number") << u"E5"_s << u"n"_s << u"General"_s;
    QTest::newRow("boolean") << u"F3"_s << u"inlineStr"_s << u"General"_s;
    QTest::newRow("date and time") << u"G3"_s << u"n"_s << u"dd.mm.yyyy h:mm:ss"_s;
    // A-1's Изменено is exactly midnight, so it gets the date-only format that the grid also shows
    // for it.
    QTest::newRow("date and time at midnight, as the grid shows it") << u"G5"_s << u"n"_s << u"dd.mm.yyyy"_s;
}

void tst_gridexport::valuesKeepTheirKinds()
{
    QFETCH(QString, cell);
    QFETCH(QString, type);
    QFETCH(QString, format);
    ToolGrid tools;
    const XlsxContent file = written(tools);

    QCOMPARE(file.type(cell), type);
    QCOMPARE(file.numberFormat(cell), format);
}

void tst_gridexport::cellsKeepTheGridsColours_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("fill");
    QTest::addColumn<QString>("font");
    QTest::newRow("plain row") << u"A3"_s << QString() << QString();
    // Column C is Дата, so it carries the yellow column tint but no font colour on a row that is
    // not approved.
    QTest::newRow("column background") << u"C3"_s << u"FFFFFFF2"_s << QString();
    // Row 4 is Б-1, which is approved, so the green fill and black text reach every cell,
    // including the empty C4.
    QTest::newRow("approved row") << u"A4"_s << u"FFAAFFD5"_s << u"FF000000"_s;
    QTest::newRow("approved row over the column background") << u"C5"_s << u"FFAAFFD5"_s << u"FF000000"_s;
    QTest::newRow("empty cell of an approved row") << u"C4"_s << u"FFAAFFD5"_s << u"FF000000"_s;
    // E4 is Б-1's Остаток of −3. The red fill replaces the green, while the black text stays.
    QTest::newRow("negative stock") << u"E4"_s << u"FFFF2F2F"_s << u"FF000000"_s;
    QTest::newRow("title") << u"A1"_s << QString() << QString();
}

void tst_gridexport::cellsKeepTheGridsColours()
{
    QFETCH(QString, cell);
    QFETCH(QString, fill);
    QFETCH(QString, font);
    ToolGrid tools;
    const XlsxContent file = written(tools);

    QCOMPARE(file.fill(cell), fill);
    QCOMPARE(file.fontColour(cell), font);
}

void tst_gridexport::titleRowsAreFrozenAndFiltered()
{
    ToolGrid tools;
    const XlsxContent file = written(tools);

    // Freezing at A3 keeps both title rows in view, and the filter runs from the lower title row
    // to the last data row.
    QCOMPARE(file.frozenAt(), u"A3"_s);
    QCOMPARE(file.autoFilter(), u"A2:G5"_s);
}

void tst_gridexport::columnsAreAsWideAsOnScreen()
{
    ToolGrid tools;
    const XlsxContent file = written(tools);

    // Excel shows a width of w characters of its default font as 7·w pixels.
    QList<int> pixels;
    for (double width : file.widths())
        pixels.append(qRound(width * 7));
    // The designed widths (pixels at 120 dpi) as the grid shows them: × 0.8.
    QCOMPARE(pixels, (QList<int>{120, 100, 80, 80, 60, 40, 140}));
}

void tst_gridexport::onlyTheMarkedRowsWhenAsked()
{
    ToolGrid tools;
    // Marks Б-2 and А-1, so the file keeps their on-screen order, and the skipped Б-1 shortens the
    // filter range to row 4.
    tools.grid.setMarked(tools.row(u"А-1"_s), true);
    tools.grid.setMarked(tools.row(u"Б-2"_s), true);
    const XlsxContent file = written(tools, GridExport::Rows::Marked);

    QCOMPARE(file.rowCount(), 4);
    QCOMPARE(file.row(3), u"Б-2|Развёртка|45291|12|12|Нет|45291.25"_s);
    QCOMPARE(file.row(4), u"А-1|Фреза|45352|7|5.5|Да|45352"_s);
    QCOMPARE(file.autoFilter(), u"A2:G4"_s);
}

void tst_gridexport::singleLineTitlesTakeOneRow()
{
    ToolGrid tools;
    // With one title row, each two-level title is written with both of its parts side by side, and
    // everything else shifts up one row.
    tools.grid.setMultiLineTitles(false);
    const XlsxContent file = written(tools);

    QCOMPARE(file.row(1), u"Оснастка|Обозначение|Оснастка|Наименование|Дата|Кол-во|Остаток на складе сегодня|"
                          u"Утверждена|Изменено"_s);
    QCOMPARE(file.rowHeight(1), 45.0);
    QCOMPARE(file.row(2), u"Б-2|Развёртка|45291|12|12|Нет|45291.25"_s);
    QCOMPARE(file.merged(), QStringList());
    QCOMPARE(file.frozenAt(), u"A2"_s);
    QCOMPARE(file.autoFilter(), u"A1:G4"_s);
}

// Cancelled at the start or after the first rows, with or without a file in the way: nothing new
// is left in the folder nor held open, and an older file keeps its content.
void tst_gridexport::cancelledExportLeavesNoFile()
{
    Dataset numbered;
    fixture::openNumbered(numbered, 1200);
    DataGrid grid;
    grid.setDataset(&numbered);
    const QString path = m_folder->filePath(u"numbered.xlsx"_s);
    // Counts the process's open descriptors through Linux's /proc, to show that a cancelled write
    // closes its file.
    const auto openFiles = [] { return QDir(u"/proc/self/fd"_s).count(); };
    const auto openBefore = openFiles();
    // The progress callback returns whether to go on. With cancelAtCall 1 it refuses on the first
    // call, and with 2 on the second, so both the start and a partial write are cancelled.
    for (int cancelAtCall : {1, 2}) {
        int calls = 0;
        const auto outcome = GridExport(grid).write(path, u"Детали"_s, GridExport::Rows::All,
                                                    [&](int, int) { return ++calls < cancelAtCall; });
        QCOMPARE(outcome, GridExport::Outcome::Cancelled);
        QCOMPARE(filesIn(m_folder->path()), QStringList());
    }
    QCOMPARE(openFiles(), openBefore);

    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();
    // Cancels once 500 of the 1200 rows are written. The old file must keep its content, and no
    // extra file may appear beside it.
    GridExport(grid).write(path, u"Детали"_s, GridExport::Rows::All,
                           [](int written, int) { return written < 500; });
    QCOMPARE(filesIn(m_folder->path()), QStringList{u"numbered.xlsx"_s});
    QVERIFY(older.open(QIODevice::ReadOnly));
    QCOMPARE(older.readAll(), QByteArray("older"));
}

void tst_gridexport::existingFileIsReplacedOnlyWhenComplete()
{
    ToolGrid tools;
    const QString path = m_folder->filePath(u"tools.xlsx"_s);
    QFile older(path);
    QVERIFY(older.open(QIODevice::WriteOnly));
    older.write("older");
    older.close();

    const XlsxContent file = written(tools);

    QCOMPARE(file.error(), QString());
    QCOMPARE(file.row(5), u"А-1|Фреза|45352|7|5.5|Да|45352"_s);
    QCOMPARE(filesIn(m_folder->path()), QStringList{u"tools.xlsx"_s});
}

void tst_gridexport::unwritableFolderIsNamed()
{
    ToolGrid tools;
    // The subfolder does not exist, so the write cannot create the file.
    const QString path = m_folder->filePath(u"нет такой папки/tools.xlsx"_s);
    try {
        // This failure comes as an XlsxError thrown from write() rather than as an Outcome. Its
        // text names the full path.
        GridExport(tools.grid).write(path, u"Инструменты"_s, GridExport::Rows::All);
        QFAIL("a file in a missing folder was written");
    } catch (const XlsxError& error) {
        QCOMPARE(error.text(),
                 u"Не удалось записать файл «"_s + path + u"»: папка не найдена или закрыта для записи."_s);
    }
    QCOMPARE(filesIn(m_folder->path()), QStringList());
}

void tst_gridexport::fileNameComesFromTheCaptionAndTheDay_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("name");
    // The day is fixed here so that the expected names can be written out. Runs of blanks become
    // one underscore, with blanks trimmed at the ends.
    QTest::newRow("a tab") << u"Дефицит"_s << u"Дефицит_2026-12-12.xlsx"_s;
    QTest::newRow("blanks around and inside")
        << u"  Поиск   оснастки "_s << u"Поиск_оснастки_2026-12-12.xlsx"_s;
    // The slash, colon and question mark are removed, while the guillemets are kept.
    QTest::newRow("characters no file name holds")
        << u"Заявка 12/2026: «ИЦ»?"_s << u"Заявка_122026_«ИЦ»_2026-12-12.xlsx"_s;
    // When nothing is left of the caption, the fallback Таблица is used.
    QTest::newRow("nothing left") << u" ?* "_s << u"Таблица_2026-12-12.xlsx"_s;
}

void tst_gridexport::fileNameComesFromTheCaptionAndTheDay()
{
    QFETCH(QString, caption);
    QFETCH(QString, name);
    QCOMPARE(excelexport::fileName(caption, QDate(2026, 12, 12)), name);
}

void tst_gridexport::captionIsTheTabOrTheWindow()
{
    QTabWidget tabs;
    auto* page = new QWidget;
    auto* onPage = new DataGrid(page);
    tabs.addTab(new QWidget, u"Первая"_s);
    // The grid sits on this page, so the tab's text is used, trimmed and without its & mnemonic
    // sign.
    tabs.addTab(page, u"  &Заявки  "_s);
    QCOMPARE(excelexport::caption(*onPage), u"Заявки"_s);

    QWidget window;
    window.setWindowTitle(u"Изготовители"_s);
    auto* inWindow = new DataGrid(&window);
    QCOMPARE(excelexport::caption(*inWindow), u"Изготовители"_s);

    DataGrid alone;
    // A grid with neither a tab nor a titled window falls back to Таблица.
    QCOMPARE(excelexport::caption(alone), u"Таблица"_s);
}

void tst_gridexport::commandWritesTheFileChosenInTheDialog()
{
    ToolGrid tools;
    ScriptedMessages messages;
    ScriptedModalRunner modals;
    const ScopedServices services({&messages, &modals});
    const QString path = m_folder->filePath(u"chosen.xlsx"_s);
    QString proposed;
    // Runs in place of the modal save dialog. It records the name the dialog proposes, then
    // accepts it with the test's path instead.
    modals.enqueue([&](QDialog& dialog) {
        auto& files = static_cast<QFileDialog&>(dialog);
        proposed = QFileInfo(files.selectedFiles().value(0)).fileName();
        files.selectFile(path);
        dialog.done(QDialog::Accepted);
    });

    excelexport::exportGridToExcel(tools.grid, u"Инструменты"_s);

    QCOMPARE(modals.titles(), QStringList{u"Экспорт в Excel"_s});
    // The proposed name is built from the caption and the current day, the same way fileName()
    // builds it.
    QCOMPARE(proposed, u"Инструменты_"_s + today() + u".xlsx"_s);
    QCOMPARE(messages.shown(), QList<Message>());
    const XlsxContent file(path);
    QCOMPARE(file.error(), QString());
    QCOMPARE(file.rowCount(), 5);
    QCOMPARE(file.fill(u"E4"_s), u"FFFF2F2F"_s);
}

void tst_gridexport::commandAsksWhichRowsWhenRowsAreMarked_data()
{
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("rowsWritten"); // the designations in the file; "-" for no file
    QTest::newRow("only the marked ones") << int(QMessageBox::Yes) << u"Б-2,А-1"_s;
    QTest::newRow("every row") << int(QMessageBox::No) << u"Б-2,Б-1,А-1"_s;
    QTest::newRow("cancel") << int(QMessageBox::Cancel) << u"-"_s;
}

void tst_gridexport::commandAsksWhichRowsWhenRowsAreMarked()
{
    QFETCH(int, answer);
    QFETCH(QString, rowsWritten);
    ToolGrid tools;
    tools.grid.setMarked(tools.row(u"А-1"_s), true);
    tools.grid.setMarked(tools.row(u"Б-2"_s), true);
    ScriptedMessages messages;
    // The answer is queued before the command runs, for the question it will ask about marked
    // rows.
    messages.enqueueAnswer(QMessageBox::StandardButton(answer));
    ScriptedModalRunner modals;
    const ScopedServices services({&messages, &modals});
    const QString path = m_folder->filePath(u"marked.xlsx"_s);
    modals.enqueue([&](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(path);
        dialog.done(QDialog::Accepted);
    });

    excelexport::exportGridToExcel(tools.grid, u"Инструменты"_s);

    // The count is 2 of the 3 rows left by the filter, and Yes is the default button.
    const Message question{u"Отмечено строк: 2 из 3.\nВыгрузить только отмеченные строки?"_s,
                           u"Экспорт в Excel"_s,
                           QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                           QMessageBox::Question,
                           QMessageBox::Yes,
                           {{QMessageBox::Yes, u"Только отмеченные"_s},
                            {QMessageBox::No, u"Все строки"_s},
                            {QMessageBox::Cancel, u"Отмена"_s}}};
    QCOMPARE(messages.shown(), QList<Message>{question});
    // Cancel ends the command before the save dialog opens, so no dialog title is recorded and no
    // file is written.
    if (rowsWritten == u"-"_s) {
        QCOMPARE(modals.titles(), QStringList());
        QCOMPARE(filesIn(m_folder->path()), QStringList());
        return;
    }
    const XlsxContent file(path);
    QStringList designations;
    // Data rows start below the two title rows.
    for (int row = 3; row <= file.rowCount(); ++row)
        designations.append(file.value(u"A"_s + QString::number(row)));
    QCOMPARE(designations.join(u','), rowsWritten);
}

void tst_gridexport::commandShowsWhyAFileCannotBeWritten()
{
    ToolGrid tools;
    ScriptedMessages messages;
    ScriptedModalRunner modals;
    const ScopedServices services({&messages, &modals});
    const QString path = m_folder->filePath(u"нет такой папки/tools.xlsx"_s);
    modals.enqueue([&](QDialog& dialog) {
        static_cast<QFileDialog&>(dialog).selectFile(path);
        dialog.done(QDialog::Accepted);
    });

    excelexport::exportGridToExcel(tools.grid, u"Инструменты"_s);

    QCOMPARE(messages.shown().size(), 1);
    const Message error = messages.shown().constFirst();
    QCOMPARE(error.icon, QMessageBox::Critical);
    QCOMPARE(error.title, u"Дефицит"_s);
    QCOMPARE(error.text,
             u"Не удалось записать файл «"_s + path + u"»: папка не найдена или закрыта для записи."_s);
}

void tst_gridexport::commandOnAGridNotYetReadSaysSo()
{
    Dataset never;
    DataGrid grid;
    grid.setColumns({{u"Обозначение"_s}});
    // The dataset is bound but never opened, so the command reports that there is nothing to
    // export and opens no dialog.
    grid.setDataset(&never);
    ScriptedMessages messages;
    ScriptedModalRunner modals;
    const ScopedServices services({&messages, &modals});

    excelexport::exportGridToExcel(grid);

    const Message notice{u"Нечего выгружать: данные таблицы ещё не загружены."_s, u"Экспорт в Excel"_s,
                         QMessageBox::Ok, QMessageBox::Information, QMessageBox::Ok};
    QCOMPARE(messages.shown(), QList<Message>{notice});
    QCOMPARE(modals.titles(), QStringList());
}

QTEST_MAIN(tst_gridexport)
#include "tst_gridexport.moc"
