#pragma once

#include "ui/griddelegate.h"

#include <QDate>
#include <QIcon>
#include <QKeySequence>
#include <QString>

class DataGrid;
class QWidget;

// "Экспорт в Excel (xlsx)...": the command that a grid's context menu, Ctrl+E and the toolbar
// buttons of the shortage and request tabs run. What is written is GridExport's (gridexport.h).
namespace excelexport {

// The command's caption, its shortcut (Ctrl+E) and its picture, the same in menus and toolbars.
QString commandText();
QKeySequence shortcut();
QIcon icon();

// The file name proposed for a caption on a day: "Дефицит" on 12.12.2026 gives
// "Дефицит_2026-12-12.xlsx"; blanks become "_", characters that no file name may hold are dropped.
QString fileName(const QString& caption, const QDate& date);
// The caption that names a grid's place: the text of the tab it stands on ("  Заявки  " gives
// "Заявки"), else its window's title, else "Таблица".
QString caption(const QWidget& grid);

// The whole command, guarded (an error is shown as the standard error message, naming the file):
//  1. a grid whose rows have not been read says so and stops;
//  2. with rows marked, asks whether to write only those ("Только отмеченные"), every row
//     ("Все строки") or nothing ("Отмена");
//  3. a save dialog (run by modalRunner()) proposes fileName(suggestedName, today) in the folder
//     used last in this run, else the documents folder; suggestedName empty: caption(grid);
//  4. writes the file with a progress window that can cancel it until the rows are written (a
//     cancelled export leaves no file).
// The file keeps the grid's colours (its painting hook); `parent` (the grid's window when null) owns
// the dialogs.
void exportGridToExcel(const DataGrid& grid, const QString& suggestedName = {}, QWidget* parent = nullptr);

} // namespace excelexport
