#pragma once

#include "ui/titlewrap.h"

#include <QHeaderView>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QTimer>

class Dataset;
class QLineEdit;

// The column titles of a DataGrid:
//  - multi-line titles (a switch; off, every title is one line, elided, "|" shown as written):
//     - a title written "Upper|Lower" shows Lower in the lower band and one Upper spanning every
//       adjacent visible column (in screen order) whose title has the same Upper;
//     - a title, a Lower or an Upper that does not fit its width wraps at blanks onto up to three
//       lines (a word that alone does not fit is elided); the upper band is as tall as the tallest
//       Upper, and the title row as tall as the tallest title. The grid reads that height from
//       sizeHint() each time it lays itself out, which Qt does after column resizes, title and
//       sort changes (from the event loop);
//  - sort markers read from the dataset's sort keys (a triangle per key; the key's order number
//    only when two or more keys are set);
//  - a filter row of line editors under the titles, one per column. Typing is applied after a
//    pause, Enter and editingFinished apply at once; each application emits filterEdited(). Enter
//    applies and Escape clears a cell's condition, and neither goes further (a window's default
//    button or its closing must not react to keys meant for the filter);
//  - a tool tip with the full title when it does not fit.
class GridHeader : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridHeader(QWidget* parent = nullptr);

    void setDataset(Dataset* dataset);
    void setMultiLineTitles(bool on);
    bool multiLineTitles() const { return m_multiLine; }
    void setFilterRowVisible(bool on);
    bool isFilterRowVisible() const { return m_filterVisible; }
    void setToolTipsEnabled(bool on) { m_toolTips = on; }

    // The editor of a column's filter condition (null without a filter row or for a bad column).
    QLineEdit* filterEditor(int logical) const;
    // Sets a condition text as if typed and applied (emits filterEdited at once).
    void setFilterText(int logical, const QString& text);
    QString filterText(int logical) const;
    // Shows whether a column's condition was refused (tinted editor, reason as tool tip).
    void setFilterError(int logical, const QString& error);
    // Applies every typed but not yet applied condition now.
    void flushFilters();
    void setFilterDelay(int milliseconds) { m_debounce.setInterval(milliseconds); }

    // The title split into its bands ("A|B" -> {"A", "B"}; "B" -> {"", "B"}).
    static QPair<QString, QString> splitTitle(const QString& title);
    // Visual indices [first, last] of the run of visible sections sharing the upper title of
    // `logical` (just the section itself when it has no upper title or multi-line titles are off).
    QPair<int, int> upperRun(int logical) const;
    // The lines the title of `logical` is drawn on at its present width (its Lower on two levels).
    titlewrap::Wrapped titleLines(int logical) const;
    // Height of the title row, above the filter row.
    int titleHeight() const;
    // The width a column needs to show the widest word of its title (its Lower on two levels)
    // whole; 0 with multi-line titles off, where titles are elided instead.
    int wholeWordsWidth(int logical) const;

    // Whether a widget is one of the filter row's editors.
    bool isFilterEditor(const QWidget* widget) const;
    // Moves the filter editors under their sections; the grid calls it when it scrolls sideways.
    void reposition();

    QSize sizeHint() const override;
    // Keyboard modifiers of the last click on a title (Ctrl adds a column to the sort).
    Qt::KeyboardModifiers clickModifiers() const { return m_clickModifiers; }

Q_SIGNALS:
    void filterEdited(int logical, const QString& text);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logical) const override;
    void updateGeometries() override;
    bool viewportEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    QString title(int logical) const;
    bool hasUpper(int logical) const;
    titlewrap::Wrapped upperLines(int logical) const;
    int bandHeight(int lines) const;
    int upperBandHeight() const;
    int filterHeight() const;
    void syncEditors();
    void applyPending();
    void apply(int logical);
    int markerWidth(int logical) const;
    void paintBand(QPainter* painter, const QRect& rect, int logical, const QStringList& lines,
                   bool withMarker) const;
    QString overflowingTitle(int logical, const QPoint& pos) const;

    QPointer<Dataset> m_dataset;
    bool m_multiLine = false;
    bool m_filterVisible = false;
    bool m_toolTips = true;
    QList<QLineEdit*> m_editors; // by logical index
    QList<QString> m_applied;    // last applied text per logical index
    QSet<int> m_pending;
    QTimer m_debounce;
    Qt::KeyboardModifiers m_clickModifiers;
};
