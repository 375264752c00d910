#pragma once

#include <QString>
#include <QVariant>

#include <optional>

// How a value prints, in the Russian locale (decimal comma; the locale's group separator, U+00A0 no-break
// space, which also keeps a number from wrapping inside a narrow cell).
//   ""            the value as it comes: text as is, numbers without grouping, dates dd.MM.yyyy
//   "%W.Pn"       a number with P decimals and grouped thousands: "1 234 567,89"
//   "%W.Pm"       money as the locale writes it, P decimals: "1 234 567,89 ₽"
//   "%W.Pf"       a number with P decimals, no grouping
//   otherwise     a date pattern in day/month/year letters: d, m (month), y, h, n (minute), s: "dd.mm.yyyy"
// W, the minimum width, is accepted and ignored: a cell aligns its text itself.
// Numbers are rounded half away from zero on their decimal digits first, so 2.675 prints "2,68" and a value
// that rounds to zero never prints "-0,00". A value that a numeric or date format cannot read prints as is.
class DisplayFormat
{
public:
    DisplayFormat() = default;
    // Throws ReportError for a numeric format that it cannot read ("%2.x", "%q").
    static DisplayFormat parse(const QString& format);

    QString apply(const QVariant& value) const;
    // Prints an amount held in hundredths (a sum in kopecks) with this format.
    QString applyToCents(qint64 cents) const;

private:
    enum class Kind
    {
        Plain,
        Number,
        Money,
        Fixed,
        Date
    };
    QString formatScaled(qint64 scaled, int decimals) const;

    Kind m_kind = Kind::Plain;
    int m_decimals = 2;
    QString m_datePattern; // Qt letters
};

// A numeric value in exact units of 10^-decimals, rounded half away from zero on its decimal digits
// (a double is read from its shortest decimal text, so 2.675 is 2.675, not 2.67499…).
// Empty for a null value or a text that is no number; a text may use a point or a comma as separator.
std::optional<qint64> toScaledInteger(const QVariant& value, int decimals);
