#pragma once

#include <QStringList>

class QFontMetrics;

// Word wrapping of a grid's column titles.
namespace titlewrap {

struct Wrapped
{
    QStringList lines;    // at least one line (empty for an empty text)
    bool complete = true; // false: something was elided, the whole text is not on screen
};

// Breaks `text` into lines no wider than `width` at blanks only, filling each line greedily.
// A text that fits stays one line exactly as written. A word wider than `width` keeps a line of
// its own and is elided there; no more than `maxLines` lines are made: the last one takes the
// remaining words and is elided. With maxLines 1 this is plain one-line elision. When the text is
// wrapped, a run of blanks is one break.
Wrapped wrap(const QFontMetrics& metrics, const QString& text, int width, int maxLines);

} // namespace titlewrap
