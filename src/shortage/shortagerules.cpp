/*
 * Keeps the window-free rules of the shortage list: the load statement for a user, the filter text
 * built from the ticked boxes, and the cell colouring, which orders empty values below every
 * number.
 */
#include "shortage/shortagerules.h"

#include "session/unit1.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace shortage {

QString loadStatement(const TTek_polz& user)
{
    if (user.seesAllWorkshops())
        return u"select * from View_Дефицит "_s;
    return u"select * from View_Дефицит where (Код_Цеха ="_s + QString::number(user.КодЦеха) + u")"_s;
}

QString filterText(const FilterBoxes& boxes)
{
    QStringList conditions;
    if (boxes.belowAllowed)
        conditions.append(u"(Расч_Ост - Допустимый_Остаток < 0)"_s);
    if (boxes.negative)
        conditions.append(u"(Расч_Ост < 0)"_s);
    if (boxes.withMovement)
        conditions.append(u"(Списано_за_Период IS NOT NULL)"_s);
    if (boxes.withoutMovement)
        conditions.append(u"(Списано_за_Период IS NULL)"_s);
    return conditions.join(u" and "_s);
}

int compareNullLow(const QVariant& a, const QVariant& b)
{
    const bool aNull = a.isNull();
    const bool bNull = b.isNull();
    // With at least one null: both null give 0, only a null gives -1, only b null gives 1.
    if (aNull || bNull)
        return int(bNull) - int(aNull);
    const double x = a.toDouble();
    const double y = b.toDouble();
    return x < y ? -1 : (y < x ? 1 : 0);
}

Holder cellHolder(StockColumn column, const QVariant& calculated, const QVariant& allowed,
                  const QVariant& plusOrdered)
{
    if (column == StockColumn::ActualStock)
        return Holder::Blue;
    // A row whose calculated stock is not below the allowed one, such as 10 against 10 or any
    // number against an empty allowed stock, keeps the grid's colours.
    if (column == StockColumn::Other || compareNullLow(calculated, allowed) >= 0)
        return Holder::None;
    if (column == StockColumn::StockPlusOrdered) {
        // Example: calculated 5, allowed 10 and plus-ordered 8 give Green; plus-ordered 4 or empty
        // gives Red.
        const bool coveredByOrders =
            compareNullLow(plusOrdered, calculated) > 0 && compareNullLow(plusOrdered, QVariant(0.0)) > 0;
        return coveredByOrders ? Holder::Green : Holder::Red;
    }
    return Holder::Red;
}

} // namespace shortage
