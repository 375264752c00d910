#pragma once

#include <QString>
#include <QVariant>

struct TTek_polz;

// The rules of the shortage list that need no window: which rows are read, how the filter boxes
// become a filter text, and which cells are coloured.
namespace shortage {

// The statement that reads the list for a user: every workshop for planning and administration,
// otherwise the user's own workshop only (a user without a workshop asks for code 0 and gets nothing).
QString loadStatement(const TTek_polz& user);

// The ticked filter boxes.
struct FilterBoxes
{
    bool belowAllowed = false;    // "Расчетный остаток меньше Допустимого"
    bool negative = false;        // "Расчетный остаток <0"
    bool withMovement = false;    // "Только с движением за период"
    bool withoutMovement = false; // "Без движения"
};

// The filter text of the ticked boxes, joined by " and ", always in the order of the fields above
// (whatever order they were ticked in); empty when none is ticked.
QString filterText(const FilterBoxes& boxes);

// Compares two stock values with an empty (null) value below any number and two empty values equal:
// negative, zero or positive as a is below, equal to or above b.
int compareNullLow(const QVariant& a, const QVariant& b);

// The stock columns that the colouring looks at.
enum class StockColumn
{
    Other,
    ActualStock,     // Факт_Остаток
    CalculatedStock, // Расч_Ост
    AllowedStock,    // Допустимый_Остаток
    StockPlusOrdered // Плюс_Остаток_Заказано
};

// The colour holder that paints a cell; None keeps the grid's own colours.
enum class Holder
{
    None,
    Red,
    Green,
    Blue
};

// Which holder colours a cell of a column, from the row's calculated stock, allowed stock and actual
// stock plus ordered quantity:
//  - the actual stock column is always tinted (Blue);
//  - in a row whose calculated stock is below the allowed stock, the calculated and the allowed stock
//    are Red, and the stock plus ordered is Green when it exceeds both the calculated stock and 0,
//    Red otherwise.
// Empty values compare as compareNullLow() says.
Holder cellHolder(StockColumn column, const QVariant& calculated, const QVariant& allowed,
                  const QVariant& plusOrdered);

} // namespace shortage
