#pragma once

#include "db/dataset.h"

#include <QList>
#include <QVariantList>

namespace dbfixture {

// Opens the dataset on the fields of the small samples that the dataset and model tests use: Ид
// (Integer), Имя (Text), Число (Number), Дата (Date), Флаг (Boolean), with the rows given.
void openSampleFields(Dataset& dataset, const QList<QVariantList>& rows);

} // namespace dbfixture
