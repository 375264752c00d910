/*
 * Wraps a column title greedily at blanks, then elides any line still too wide, recording in the
 * result whether anything was cut.
 */
#include "ui/titlewrap.h"

#include <QFontMetrics>

namespace titlewrap {

namespace {
QString fitted(const QFontMetrics& metrics, const QString& line, int width, bool& complete)
{
    if (metrics.horizontalAdvance(line) <= width)
        return line;
    complete = false;
    return metrics.elidedText(line, Qt::ElideRight, qMax(0, width));
}
} // namespace

Wrapped wrap(const QFontMetrics& metrics, const QString& text, int width, int maxLines)
{
    Wrapped result;
    // A title that fits stays exactly as written, blanks included; so does a one-line title.
    if (maxLines <= 1 || metrics.horizontalAdvance(text) <= width) {
        result.lines.append(fitted(metrics, text, width, result.complete));
        return result;
    }
    const QStringList words = text.split(u' ', Qt::SkipEmptyParts);
    QString line;
    qsizetype lineStart = 0;
    for (qsizetype i = 0; i < words.size(); ++i) {
        // The first word of a line is taken whatever its width; a word that is too wide is elided
        // in the final pass.
        if (line.isEmpty()) {
            line = words[i];
            lineStart = i;
            continue;
        }
        const QString longer = line + u' ' + words[i];
        if (metrics.horizontalAdvance(longer) <= width) {
            line = longer;
            continue;
        }
        // Once maxLines - 1 lines are kept, the line being built and every word after it become
        // the last line: with width 60, maxLines 2 and words A, B, C each 40 wide, the lines are A
        // and then B C, elided.
        if (result.lines.size() == maxLines - 1) {
            // The last line allowed takes everything left.
            line = QStringList(words.mid(lineStart)).join(u' ');
            break;
        }
        result.lines.append(line);
        line = words[i];
        lineStart = i;
    }
    result.lines.append(line);
    for (QString& shown : result.lines)
        shown = fitted(metrics, shown, width, result.complete);
    return result;
}

} // namespace titlewrap
