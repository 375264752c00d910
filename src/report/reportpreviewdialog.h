#pragma once

#include "report/printserver.h"
#include "report/reportdocument.h"

#include <QDialog>
#include <QPageLayout>

#include <functional>
#include <memory>

class QLabel;
class QPrinter;
class QToolBar;
class ReportPageView;

// How the preview reaches beyond itself. The program passes its own modal runner; tests pass doubles.
struct PreviewEnvironment
{
    // Shows a modal dialog (print, page set-up, file name) and returns its result.
    std::function<int(QDialog&)> runDialog = [](QDialog& dialog) { return dialog.exec(); };
    PrintServer printServer;
};

// The preview of a built report: the pages on the paper they will be printed on, zoom (in, out, 100 %, the
// paper's width, the whole page), page navigation with "N / M", print through the print dialog (printer,
// copies, page range: all pages to begin with), page set-up, and saving as PDF.
//
// The form keeps its own page whatever paper is chosen: on a paper that cannot hold it at full size it is
// shrunk to fit and centred (placeOnPaper). The preview shows the form's own paper until a printer's paper is
// chosen in the print dialog or page set-up, then that paper; the next print uses it. The saved PDF always
// has the form's own paper.
//
// It creates no printer and asks the print server nothing until the user prints or opens page set-up, so that
// it opens, and saves PDF files, without a print server. It shows no message box: a print server that does
// not answer, a refused print job or a file that cannot be written is reported through failed().
class ReportPreviewDialog : public QDialog
{
    Q_OBJECT

public:
    explicit ReportPreviewDialog(ReportDocument document, QWidget* parent = nullptr,
                                 PreviewEnvironment environment = {});
    ~ReportPreviewDialog() override;

    // The file name that "save as PDF" proposes: the document's title in the user's documents folder.
    QString defaultPdfPath() const;

    int pageCount() const { return int(m_document.pages.size()); }
    int currentPage() const;
    // The paper that the preview shows and the next print uses.
    QPageLayout paper() const;

Q_SIGNALS:
    void failed(const QString& text);

private:
    void buildToolBar();
    QAction* addButton(QToolBar* bar, const QIcon& icon, const QString& text, Qt::ToolButtonStyle style,
                       const std::function<void()>& act);
    QPrinter* printer();
    void print();
    void pageSetup();
    void saveAsPdf();
    void updateLabels();

    ReportDocument m_document;
    PreviewEnvironment m_environment;
    std::unique_ptr<QPrinter> m_printer;
    ReportPageView* m_view = nullptr;
    QLabel* m_pageLabel = nullptr;
    QLabel* m_paperLabel = nullptr;
};
