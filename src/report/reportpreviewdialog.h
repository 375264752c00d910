#pragma once

#include "report/reportdocument.h"

#include <QDialog>
#include <QPrinter>

#include <functional>

class QLabel;
class QPrintPreviewWidget;

// The preview of a built report: pages at 100 %, zoom in, out, to the page's width or to the whole page,
// page navigation with "N / M", print through the print dialog (printer, copies, page range), page set-up
// (printer and paper source; the form's paper size and orientation stay fixed), and saving as PDF.
// It shows no message box: a print or export that fails is reported through failed().
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreviewDialog(ReportDocument document, QWidget* parent = nullptr);

    // The file name that "save as PDF" proposes: the document's title in the user's documents folder.
    QString defaultPdfPath() const;

    int pageCount() const { return int(m_document.pages.size()); }
    int currentPage() const;

Q_SIGNALS:
    void failed(const QString& text);

private:
    void buildToolBar();
    void paintPreview(QPrinter* printer);
    void showPage(int number);
    void updatePageLabel();
    void print();
    void pageSetup();
    void saveAsPdf();

    ReportDocument m_document;
    QPrinter m_previewPrinter;
    QPrinter m_printPrinter;
    QPrintPreviewWidget* m_preview = nullptr;
    QLabel* m_pageLabel = nullptr;
};

// Shows the preview modally and maximised; returns when the user closes it. onFailure receives the text of
// a print or export that failed (the program shows it in its own message).
void showReportPreview(const ReportDocument& document, QWidget* parent,
                       const std::function<void(const QString&)>& onFailure);
