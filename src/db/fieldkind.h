#pragma once

#include <QString>
#include <QVariant>
#include <optional>

// The value kinds that the program distinguishes. Both back ends map their column types onto these.
enum class FieldKind
{
    Integer,
    Number,
    Boolean,
    Text,
    Date,
    DateTime
};

// A double as a 64-bit integer, the fraction cut off; nothing when it is not finite or lies outside
// the 64-bit range, where a plain conversion would be undefined.
std::optional<qint64> checkedInt64(double value);

namespace fieldtext {

// The short Russian date form the program shows and accepts: dd.MM.yyyy.
inline constexpr char dateFormat[] = "dd.MM.yyyy";
inline constexpr char dateTimeFormat[] = "dd.MM.yyyy H:mm:ss";

// A value as a field's text: integers and numbers without group
// separators (numbers with a decimal comma), Booleans as "True"/"False", dates as dd.MM.yyyy,
// null as empty text.
QString toText(const QVariant& value, FieldKind kind);

// Parses a typed text into a value of the kind; empty text gives null. Sets *ok to false when the
// text is not a valid value of the kind.
QVariant fromText(const QString& text, FieldKind kind, bool* ok = nullptr);

// Converts a raw value that a back end delivered into the program's representation of the kind:
// qint64 for Integer, double for Number, bool for Boolean, QString for Text, QDate for Date,
// QDateTime for DateTime; null stays null.
QVariant normalise(const QVariant& raw, FieldKind kind);

} // namespace fieldtext
