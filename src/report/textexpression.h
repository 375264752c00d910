#pragma once

#include <QList>
#include <QString>

// The text of a report object, split into literal parts and the expressions between square brackets:
//   [source."field"]                      a field of a data source
//   [SUM(<source."field">,BandName)]      the sum of a field over the rows that a data band has printed
//   [Page#]                               the number of the page
// Field names may hold any character but the double quote (blanks, a slash, Cyrillic). A '[' that opens
// none of these is an error: the template language has no escape for a literal bracket.
struct TextSegment
{
    enum class Kind
    {
        Literal,
        Field,
        Sum,
        PageNumber
    };

    Kind kind = Kind::Literal;
    QString literal; // Literal
    QString source;  // Field, Sum
    QString field;   // Field, Sum
    QString band;    // Sum

    friend bool operator==(const TextSegment&, const TextSegment&) = default;
};

// Throws ReportError naming the expression that it cannot read.
QList<TextSegment> parseTextExpression(const QString& text);
