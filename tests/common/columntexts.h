#pragma once

#include <QString>

class QAbstractItemModel;
class Dataset;

// One column's texts, top to bottom, joined by ",", so that one QCOMPARE checks a whole order or
// filter result.

// As a model shows them (the display role), in the model's row order.
QString columnTexts(const QAbstractItemModel& model, int column = 0);
// As the dataset's field texts read, in its current sort and filter order.
QString columnTexts(const Dataset& dataset, int field = 0);
