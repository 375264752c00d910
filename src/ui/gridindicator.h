#pragma once

#include "ui/rowbadge.h"

#include <QHeaderView>
#include <QPointer>

class Dataset;
class RowMarks;

// The indicator column of a DataGrid (its vertical header): a marker on the dataset's current row,
// a check box per row when rows can be marked, and the record number when asked. A press inside a
// check box toggles that row's mark and does nothing else (the current row stays); a press beside
// it selects the row as usual. Shift and a press inside a check box give the whole range from the
// box last pressed the state the pressed row takes. Rows have one fixed height, so 100,000 rows cost
// nothing to lay out.
class GridIndicator : public QHeaderView
{
    Q_OBJECT
public:
    explicit GridIndicator(RowMarks* marks, QWidget* parent = nullptr);

    void setDataset(Dataset* dataset) { m_dataset = dataset; }
    void setMarksEnabled(bool on);
    bool marksEnabled() const { return m_marksEnabled; }
    void setNumbersVisible(bool on);
    // A flag per row, drawn right of the check box with its tool tip; none without a hook.
    void setBadgeHook(RowBadgeHook hook);
    bool numbersVisible() const { return m_numbers; }

    // Where the check box of a row is drawn, in viewport coordinates (empty without marks).
    QRect checkBoxRect(int row) const;

    QSize sizeHint() const override;

Q_SIGNALS:
    void markToggled(int row);

protected:
    void paintSection(QPainter* painter, const QRect& rect, int row) const override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    bool pressOnCheckBox(QMouseEvent* event) const;
    bool viewportEvent(QEvent* event) override;
    int badgeLeft() const;
    int markerWidth() const;
    QSize checkBoxSize() const;

    RowMarks* m_marks;
    QPointer<Dataset> m_dataset;
    bool m_marksEnabled = false;
    bool m_numbers = false;
    bool m_swallowing = false; // the current press went to a check box
    qint64 m_anchor = -1;
    RowBadgeHook m_badge; // row id of the box pressed last, where a Shift range starts
};
