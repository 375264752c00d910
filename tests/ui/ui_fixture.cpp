/*
 * Fills datasets for UI tests through openWith, from typed fields and rows of values in field
 * order, and sends text to widgets as key clicks.
 */
#include "ui_fixture.h"

#include <QDate>
#include <QTest>

using namespace Qt::StringLiterals;

namespace fixture {

void openTools(Dataset& dataset)
{
    const QList<Dataset::Field> fields{{u"Код"_s, FieldKind::Integer},
                                       {u"Обозначение"_s, FieldKind::Text},
                                       {u"Цена"_s, FieldKind::Number},
                                       {u"Утв"_s, FieldKind::Boolean},
                                       {u"Дата"_s, FieldKind::Date}};
    // Two rows hold empty values, a price and a date, and names start with both capital and small
    // letters.
    const QList<QVariantList> rows{
        {1, u"Фреза А"_s, 120.5, true, QDate(2024, 2, 1)},
        {2, u"сверло Б"_s, 45, false, QDate(2024, 1, 15)},
        {3, u"Фреза В"_s, 300, true, QVariant()},
        {4, u"метчик"_s, 45, false, QDate(2024, 3, 10)},
        {5, u"Развертка"_s, QVariant(), false, QDate(2023, 5, 5)},
    };
    dataset.openWith(fields, rows);
}

void openNumbered(Dataset& dataset, int count)
{
    const QList<Dataset::Field> fields{{u"Код"_s, FieldKind::Integer},
                                       {u"Обозначение"_s, FieldKind::Text},
                                       {u"Цена"_s, FieldKind::Number},
                                       {u"Утв"_s, FieldKind::Boolean}};
    QList<QVariantList> rows;
    rows.reserve(count);
    for (int n = 1; n <= count; ++n)
        rows.append({n, u"Деталь %1"_s.arg(n), n % 100, n % 3 == 0});
    dataset.openWith(fields, rows);
}

void type(QWidget* widget, const QString& text)
{
    for (const QChar ch : text)
        QTest::sendKeyEvent(QTest::Click, widget, Qt::Key_unknown, QString(ch), Qt::NoModifier);
}

} // namespace fixture
