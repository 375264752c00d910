/*
 * Implements the Excel export command. exportGridToExcel runs inside ui::guarded and works in
 * order: it refuses an unopened dataset, flushes filter text still being typed, asks about marked
 * rows, proposes a file name built from the caption and today's date, and hands the chosen path to
 * GridExport under a progress dialog. lastFolder carries the folder of the last successful write
 * to the next save dialog in the same run. commandText, shortcut and icon give the command the
 * same look wherever it appears.
 */
#include "ui/exporttoexcel.h"

#include "ui/datagrid.h"
#include "ui/gridexport.h"
#include "ui/gridheader.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/modalrunner.h"
#include "ui/services.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QPainter>
#include <QPixmap>
#include <QProgressDialog>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTabWidget>
#include <optional>

using namespace Qt::StringLiterals;

namespace excelexport {

namespace {

const QString windowTitle = u"Экспорт в Excel"_s;

// The folder of the last file written in this run; the program keeps no settings between runs.
QString& lastFolder()
{
    // A function-local static that starts empty; it stays empty until an export has been written.
    static QString folder;
    return folder;
}

std::optional<GridExport::Rows> askWhichRows(int marked, int total)
{
    Message question{
        u"Отмечено строк: %1 из %2.\nВыгрузить только отмеченные строки?"_s.arg(marked).arg(total),
        windowTitle,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
        QMessageBox::Question,
        QMessageBox::Yes,
        {{QMessageBox::Yes, u"Только отмеченные"_s},
         {QMessageBox::No, u"Все строки"_s},
         {QMessageBox::Cancel, u"Отмена"_s}}};
    // Cancel, and any other answer such as closing the box, gives nullopt, and the caller then
    // stops.
    switch (messages().show(question)) {
    case QMessageBox::Yes:
        return GridExport::Rows::Marked;
    case QMessageBox::No:
        return GridExport::Rows::All;
    default:
        return std::nullopt;
    }
}

QString chooseFile(QWidget* parent, const QString& proposed)
{
    QString folder = lastFolder();
    // A folder removed since the last export falls back to the documents folder.
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    QFileDialog dialog(parent, windowTitle, QDir(folder).filePath(proposed), u"Книга Excel (*.xlsx)"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"xlsx"_s);
    // A rejected dialog or an empty selection returns an empty path, which the caller takes as
    // stop.
    if (modalRunner().run(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

void write(const GridExport& exporter, const QString& path, const QString& sheetName, GridExport::Rows rows,
           QWidget* parent)
{
    // The range 0..1 is provisional; the report callback sets the real maximum on its first call.
    QProgressDialog progress(u"Выгрузка строк…"_s, u"Отмена"_s, 0, 1, parent);
    progress.setWindowTitle(windowTitle);
    progress.setWindowModality(Qt::WindowModal);
    // The window appears only when the export lasts longer than half a second.
    progress.setMinimumDuration(500);
    // Resetting and closing are left to the end of this function, so the window does not vanish
    // when its value reaches the maximum.
    progress.setAutoReset(false);
    progress.setAutoClose(false);
    const auto report = [&progress](int written, int total) {
        // The second half stands for packing the file, one step that cannot be interrupted.
        progress.setMaximum(qMax(1, total) * 2);
        if (written == total) {
            progress.setLabelText(u"Сохранение файла…"_s);
            // A null text hides the cancel button, because the file packing that follows cannot be
            // interrupted.
            progress.setCancelButtonText(QString());
        }
        progress.setValue(written);
        // Returns true to go on, and false once the user has cancelled.
        return !progress.wasCanceled();
    };
    // Only a Written outcome remembers the folder; a cancelled or failed write leaves the previous
    // one.
    if (exporter.write(path, sheetName, rows, report) == GridExport::Outcome::Written)
        lastFolder() = QFileInfo(path).absolutePath();
}

} // namespace

QString commandText()
{
    return u"Экспорт в Excel (xlsx)..."_s;
}

QKeySequence shortcut()
{
    return QKeySequence(Qt::CTRL | Qt::Key_E);
}

QIcon icon()
{
    // A green sheet with a white grid, drawn so that the program needs no image file.
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(33, 115, 70));
    painter.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
    painter.setPen(QPen(Qt::white, 1.5));
    // Runs for 12 and 20 only, drawing two horizontal and two vertical lines that split the sheet
    // into three by three cells.
    for (int line = 12; line <= 20; line += 8) {
        painter.drawLine(QPointF(7, line), QPointF(25, line));
        painter.drawLine(QPointF(line, 7), QPointF(line, 25));
    }
    return QIcon(pixmap);
}

QString fileName(const QString& caption, const QDate& date)
{
    // The characters that Windows refuses in file names.
    static const QRegularExpression refused(u"[\\\\/:*?\"<>|]"_s);
    static const QRegularExpression blanks(u"\\s+"_s);
    // Example: "Заявки на  склад/2" loses "/", is simplified to "Заявки на склад2" and becomes
    // "Заявки_на_склад2".
    QString stem = QString(caption).remove(refused).simplified().replace(blanks, u"_"_s);
    // A caption made only of refused characters or blanks falls back to "Таблица".
    if (stem.isEmpty())
        stem = u"Таблица"_s;
    return stem + u"_"_s + date.toString(u"yyyy-MM-dd"_s) + u".xlsx"_s;
}

QString caption(const QWidget& grid)
{
    // Walks up from the grid itself. A QTabWidget holds its pages in an inner stack, so the tab
    // widget is the grandparent of the page being tested.
    for (const QWidget* page = &grid; page; page = page->parentWidget()) {
        const QWidget* stack = page->parentWidget();
        auto* tabs = stack ? qobject_cast<const QTabWidget*>(stack->parentWidget()) : nullptr;
        for (int i = 0; tabs && i < tabs->count(); ++i) {
            if (tabs->widget(i) == page)
                return tabs->tabText(i).remove(u'&').trimmed();
        }
    }
    const QString title = grid.window()->windowTitle().trimmed();
    return title.isEmpty() ? u"Таблица"_s : title;
}

void exportGridToExcel(const DataGrid& grid, const QString& suggestedName, QWidget* parent)
{
    // The dialogs need an owner even when the caller passes none.
    QWidget* owner = parent ? parent : grid.window();
    ui::guarded([&] {
        const Dataset* rows = grid.dataset();
        // A null or closed dataset is reported as a message, not as an error.
        if (!rows || !rows->isOpen()) {
            messages().inform(u"Нечего выгружать: данные таблицы ещё не загружены."_s, windowTitle);
            return;
        }
        // A condition still being typed would otherwise apply itself from the dialogs' event loops,
        // in the middle of the rows being written.
        grid.titleHeader()->flushFilters();
        GridExport::Rows which = GridExport::Rows::All;
        // The question is asked only when at least one row is marked; otherwise every row is
        // written.
        if (const int marked = grid.markedCount(); marked > 0) {
            const auto chosen = askWhichRows(marked, rows->recordCount());
            if (!chosen)
                return;
            which = *chosen;
        }
        const QString name = suggestedName.isEmpty() ? caption(grid) : suggestedName;
        const QString path = chooseFile(owner, fileName(name, QDate::currentDate()));
        if (path.isEmpty())
            return;
        // The caption or suggested name also becomes the sheet name.
        write(GridExport(grid), path, name, which, owner);
    });
}

} // namespace excelexport
