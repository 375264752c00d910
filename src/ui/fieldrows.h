#pragma once

#include <QList>
#include <QString>
#include <utility>

class QHBoxLayout;
class QLabel;
class QWidget;

// The editors' way of laying out fields: a caption right-aligned before its field.
namespace ui {

QLabel* fieldCaption(const QString& text, QWidget* parent);

// Captions and their fields side by side from the left, `pairGap` pixels (at 120 dpi) between one
// pair and the next; the rest of the row stays empty.
QHBoxLayout* fieldRow(QWidget* parent, const QList<std::pair<QString, QWidget*>>& fields, int pairGap = 20);

} // namespace ui
