#pragma once

#include "db/dataset.h"

#include <QString>

class QWidget;

namespace fixture {

// Five tools: Код (Integer), Обозначение (Text), Цена (Number), Утв (Boolean), Дата (Date).
//  1 "Фреза А"   120.5  true  01.02.2024
//  2 "сверло Б"   45    false 15.01.2024
//  3 "Фреза В"   300    true  (null)
//  4 "метчик"    45     false 10.03.2024
//  5 "Развертка" (null) false 05.05.2023
void openTools(Dataset& dataset);

// `count` rows: Код = 1..count, Обозначение "Деталь <n>", Цена n % 100, Утв every third.
void openNumbered(Dataset& dataset, int count);

// Types text key by key (QTest::keyClicks only knows ASCII).
void type(QWidget* widget, const QString& text);

} // namespace fixture
