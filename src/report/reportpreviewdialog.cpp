/*
 * A preview window: a tool bar of actions above a ReportPageView that displays the dialog's own
 * copy of the document. Print and page set-up go through printer(), which first checks that the
 * print server answers and creates the printer only once, moving the preview onto its paper. An
 * accepted print or page set-up dialog then passes the printer's page layout back to the view.
 * Errors are emitted through failed rather than shown, and the page and paper labels follow the
 * view's signals.
 */
#include "report/reportpreviewdialog.h"

#include "report/previewicons.h"
#include "report/printjob.h"
#include "report/reporterror.h"
#include "report/reportpageview.h"
#include "report/reportpainter.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrinter>
#include <QStandardPaths>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

ReportPreviewDialog::ReportPreviewDialog(ReportDocument document, QWidget* parent,
                                         PreviewEnvironment environment)
    : QDialog(parent), m_document(std::move(document)), m_environment(std::move(environment))
{
    setWindowTitle(m_document.title.isEmpty() ? u"Просмотр"_s : m_document.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    // The view is built on the member copy of the document, not on the moved-from parameter.
    m_view = new ReportPageView(m_document, this);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // buildToolBar adds the tool bar to this layout first, so it sits above the view; it also
    // creates the labels that updateLabels fills, so it must run before that call.
    buildToolBar();
    layout->addWidget(m_view, 1);
    connect(m_view, &ReportPageView::currentPageChanged, this, &ReportPreviewDialog::updateLabels);
    connect(m_view, &ReportPageView::paperChanged, this, &ReportPreviewDialog::updateLabels);
    updateLabels();
}

ReportPreviewDialog::~ReportPreviewDialog() = default;

void ReportPreviewDialog::buildToolBar()
{
    auto* bar = new QToolBar(this);
    bar->setIconSize(QSize(24, 24));
    // The dialog's layout must already exist and be a QVBoxLayout when this runs.
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
    const Qt::ToolButtonStyle captioned = Qt::ToolButtonTextBesideIcon, pictured = Qt::ToolButtonIconOnly;

    addButton(bar, previewicons::print(), u"Печать"_s, captioned, [this] { print(); });
    addButton(bar, previewicons::savePdf(), u"Сохранить в PDF"_s, captioned, [this] { saveAsPdf(); });
    addButton(bar, previewicons::pageSetup(), u"Параметры страницы"_s, captioned, [this] { pageSetup(); });
    bar->addSeparator();
    // The zoom keys every viewer has: Ctrl++ (or Ctrl+=), Ctrl+- and Ctrl+0.
    addButton(bar, previewicons::zoomIn(), u"Увеличить"_s, pictured, [this] {
        m_view->zoomIn();
    })->setShortcuts({QKeySequence::ZoomIn, QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    addButton(bar, previewicons::zoomOut(), u"Уменьшить"_s, pictured, [this] {
        m_view->zoomOut();
    })->setShortcuts(QKeySequence::ZoomOut);
    addButton(bar, previewicons::actualSize(), u"Масштаб 100 %"_s, pictured, [this] {
        m_view->setZoomFactor(1.0);
    })->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    addButton(bar, previewicons::fitWidth(), u"По ширине страницы"_s, pictured,
              [this] { m_view->fitToWidth(); });
    addButton(bar, previewicons::fitPage(), u"Страница целиком"_s, pictured, [this] { m_view->fitToPage(); });
    bar->addSeparator();
    addButton(bar, previewicons::firstPage(), u"Первая страница"_s, pictured,
              [this] { m_view->setCurrentPage(1); });
    addButton(bar, previewicons::previousPage(), u"Предыдущая страница"_s, pictured,
              [this] { m_view->setCurrentPage(currentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setMargin(6);
    bar->addWidget(m_pageLabel);
    addButton(bar, previewicons::nextPage(), u"Следующая страница"_s, pictured,
              [this] { m_view->setCurrentPage(currentPage() + 1); });
    addButton(bar, previewicons::lastPage(), u"Последняя страница"_s, pictured,
              [this] { m_view->setCurrentPage(pageCount()); });
    bar->addSeparator();
    // Says when the form is shrunk to the paper, so that a smaller print is no surprise.
    m_paperLabel = new QLabel(bar);
    m_paperLabel->setMargin(6);
    bar->addWidget(m_paperLabel);
    bar->addSeparator();
    addButton(bar, previewicons::close(), u"Закрыть"_s, pictured, [this] { reject(); });
}

QAction* ReportPreviewDialog::addButton(QToolBar* bar, const QIcon& icon, const QString& text,
                                        Qt::ToolButtonStyle style, const std::function<void()>& act)
{
    // The action runs the given function when triggered, with the dialog as its context object.
    QAction* action = bar->addAction(icon, text, this, act);
    action->setToolTip(text);
    // The tool bar made a QToolButton for the action; its style decides whether the caption shows
    // beside the icon.
    static_cast<QToolButton*>(bar->widgetForAction(action))->setToolButtonStyle(style);
    return action;
}

int ReportPreviewDialog::currentPage() const
{
    return m_view->currentPage();
}

QPageLayout ReportPreviewDialog::paper() const
{
    return m_view->paper();
}

QString ReportPreviewDialog::defaultPdfPath() const
{
    QString name = m_document.title.isEmpty() ? u"Отчёт"_s : m_document.title;
    // Characters that no file system takes.
    static const QString forbidden = u"\\/:*?\"<>|"_s;
    // A title "Склад/остатки" becomes "Склад_остатки.pdf" in the user's documents folder.
    for (QChar& c : name)
        if (forbidden.contains(c))
            c = u'_';
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(name + u".pdf"_s);
}

void ReportPreviewDialog::updateLabels()
{
    // Shows, for example, "2 / 5", or "0 / 0" for a document without pages.
    m_pageLabel->setText(u"%1 / %2"_s.arg(currentPage()).arg(pageCount()));
    m_paperLabel->setText(m_view->paperText());
}

QPrinter* ReportPreviewDialog::printer()
{
    // Every printer object, the print dialog and page set-up ask the print server on this thread and wait
    // for it as long as it takes; they start only once it has answered here, within the time allowed.
    if (!m_environment.printServer.queues()) {
        // Without an answer the failure goes out through failed and no printer is made.
        Q_EMIT failed(u"Сервер печати не отвечает: список принтеров не получен. Повторите печать позже "
                      "или сохраните отчёт в PDF."_s);
        return nullptr;
    }
    // The window may have been closed while it waited.
    if (!isVisible())
        return nullptr;
    // Created once; later calls reuse it, so the paper and options chosen earlier are kept.
    if (!m_printer) {
        m_printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        m_printer->setDocName(m_document.title);
        m_printer->setCreator(u"Дефицит"_s);
        // The printer's own paper, turned as the form lies: A4 then holds a landscape form at full size.
        m_printer->setPageOrientation(m_document.page.isLandscape() ? QPageLayout::Landscape
                                                                    : QPageLayout::Portrait);
        // The preview moves onto the printer's paper as soon as the printer exists, before any
        // dialog is shown.
        m_view->setPaper(m_printer->pageLayout());
    }
    return m_printer.get();
}

void ReportPreviewDialog::print()
{
    QPrinter* target = printer();
    if (!target)
        return;
    // Reset on each print so the dialog opens on all pages rather than on the last range chosen.
    target->setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(target, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    dialog.setOption(QAbstractPrintDialog::PrintShowPageSize);
    // At least 1, so the dialog gets a valid range even without pages.
    dialog.setMinMax(1, std::max(1, pageCount()));
    // The range fields show the whole document, not "from 1 to 1", while "all pages" is chosen.
    dialog.setFromTo(1, std::max(1, pageCount()));
    if (m_environment.runDialog(dialog) != QDialog::Accepted)
        return;
    // The dialog may have changed the paper or orientation, so the preview follows the printer
    // before printing.
    m_view->setPaper(target->pageLayout());
    // An empty text means the print went through; any other text is passed on through failed.
    const QString problem = printReport(m_document, *target, m_environment.printServer);
    if (!problem.isEmpty())
        Q_EMIT failed(problem);
}

void ReportPreviewDialog::pageSetup()
{
    QPrinter* target = printer();
    if (!target)
        return;
    QPageSetupDialog dialog(target, this);
    // Cancelling keeps the paper the preview had.
    if (m_environment.runDialog(dialog) == QDialog::Accepted)
        m_view->setPaper(target->pageLayout());
}

void ReportPreviewDialog::saveAsPdf()
{
    QFileDialog dialog(this, u"Сохранить в PDF"_s, defaultPdfPath(), u"Документ PDF (*.pdf)"_s);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(u"pdf"_s);
    // Nothing happens when the dialog is cancelled or returns no file.
    if (m_environment.runDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    try {
        // Only the first selected file is written; a write failure is reported as text through
        // failed.
        exportPdf(m_document, dialog.selectedFiles().constFirst());
    } catch (const ReportError& e) {
        Q_EMIT failed(e.text());
    }
}
