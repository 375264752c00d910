#pragma once

#include "report/paperplacement.h"
#include "report/reportdocument.h"

#include <QPageLayout>
#include <QScrollArea>

class QPainter;

// The pages of a built report as they come out of the printer: each on a sheet of the chosen paper, placed
// on it as printing places it (placeOnPaper), one under another on a grey ground. It paints the stored pages
// and needs no printer. Zoom 1.0 shows the paper at its real size by the screen's logical dpi.
class ReportPageView : public QScrollArea
{
    Q_OBJECT

public:
    // The document must outlive the view.
    explicit ReportPageView(const ReportDocument& document, QWidget* parent = nullptr);

    // The paper the pages lie on: the form's own paper until another is set.
    const QPageLayout& paper() const { return m_paper; }
    const PaperPlacement& placement() const { return m_placement; }
    void setPaper(const QPageLayout& paper);
    // The paper in words, for a label: its name or size, its orientation and the scale of the form on it.
    QString paperText() const;

    double zoomFactor() const { return m_zoom; }
    // A fixed zoom, kept when the window is resized.
    void setZoomFactor(double factor);
    void zoomIn();
    void zoomOut();
    // Zooms that follow the window's size: the paper's width, or the whole sheet.
    void fitToWidth();
    void fitToPage();

    int pageCount() const { return int(m_document.pages.size()); }
    // 1-based: the page that fills most of the view; 0 without pages.
    int currentPage() const { return m_current; }
    // Clamped to the pages there are; brings the page's top into view.
    void setCurrentPage(int number);

Q_SIGNALS:
    void currentPageChanged(int number);
    void paperChanged();

protected:
    bool viewportEvent(QEvent* event) override;

private:
    enum class Fit
    {
        None,
        Width,
        Page
    };

    QSizeF sheetSize() const; // device pixels at the zoom
    QRectF sheetRect(int index) const;
    void applyFit();
    void relayout();
    void paintSheets(QPainter& painter, const QRect& exposed) const;
    void followScroll();

    const ReportDocument& m_document;
    QPageLayout m_paper;
    PaperPlacement m_placement;
    double m_zoom = 1.0;
    Fit m_fit = Fit::None;
    int m_current = 0;
    bool m_scrolling = false;
    QWidget* m_sheets = nullptr;
};
