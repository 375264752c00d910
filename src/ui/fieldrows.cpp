/*
 * Builds the editors' field rows: labels on the right, with caption and field pairs laid left to
 * right and spaced.
 */
#include "ui/fieldrows.h"

#include "ui/uihelpers.h"

#include <QHBoxLayout>
#include <QLabel>

namespace ui {

QLabel* fieldCaption(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QHBoxLayout* fieldRow(QWidget* parent, const QList<std::pair<QString, QWidget*>>& fields, int pairGap)
{
    auto* line = new QHBoxLayout;
    line->setSpacing(px(8));
    for (const auto& [caption, field] : fields) {
        // The gap is added only between pairs, never before the first one.
        if (line->count() > 0)
            line->addSpacing(px(pairGap));
        line->addWidget(fieldCaption(caption, parent));
        line->addWidget(field);
    }
    // The final stretch keeps the pairs packed to the left.
    line->addStretch(1);
    return line;
}

} // namespace ui
