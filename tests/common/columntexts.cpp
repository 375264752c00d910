/*
 * Turns one column into a single comma-joined string. It reads either a model row by row through
 * its default role, or a dataset position by position through textAt.
 */
#include "columntexts.h"

#include "db/dataset.h"

#include <QAbstractItemModel>
#include <QStringList>

QString columnTexts(const QAbstractItemModel& model, int column)
{
    QStringList texts;
    for (int row = 0; row < model.rowCount(); ++row)
        texts.append(model.index(row, column).data().toString());
    // No rows give an empty string.
    return texts.join(u',');
}

QString columnTexts(const Dataset& dataset, int field)
{
    QStringList texts;
    for (int position = 0; position < dataset.recordCount(); ++position)
        texts.append(dataset.textAt(position, field));
    return texts.join(u',');
}
