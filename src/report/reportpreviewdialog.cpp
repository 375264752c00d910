#include "report/reportpreviewdialog.h"

#include "report/reporterror.h"
#include "report/reportpainter.h"

#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QPageSetupDialog>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QStandardPaths>
#include <QStyle>
#include <QToolBar>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace {

void preparePrinter(QPrinter& printer, const ReportDocument& document)
{
    // Full-page mode: the document's positions already hold the form's margins, and the printer's own
    // margins would be rounded to whole points.
    printer.setFullPage(true);
    applyPageSetup(printer, document.page);
    printer.setDocName(document.title);
}

} // namespace

ReportPreviewDialog::ReportPreviewDialog(ReportDocument document, QWidget* parent)
    : QDialog(parent), m_document(std::move(document)), m_previewPrinter(QPrinter::HighResolution),
      m_printPrinter(QPrinter::HighResolution)
{
    setWindowTitle(m_document.title.isEmpty() ? u"Просмотр"_s : m_document.title);
    setWindowFlag(Qt::WindowMaximizeButtonHint);
    preparePrinter(m_previewPrinter, m_document);
    preparePrinter(m_printPrinter, m_document);

    m_preview = new QPrintPreviewWidget(&m_previewPrinter, this);
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, &ReportPreviewDialog::paintPreview);
    connect(m_preview, &QPrintPreviewWidget::previewChanged, this, &ReportPreviewDialog::updatePageLabel);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    buildToolBar();
    layout->addWidget(m_preview, 1);

    m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
    m_preview->setZoomFactor(1.0);
    m_preview->updatePreview();
    updatePageLabel();
}

void ReportPreviewDialog::buildToolBar()
{
    auto* bar = new QToolBar(this);
    static_cast<QVBoxLayout*>(layout())->addWidget(bar);
    const auto standard = [this](QStyle::StandardPixmap pixmap) { return style()->standardIcon(pixmap); };

    bar->addAction(QIcon::fromTheme(u"document-print"_s), u"Печать"_s, this, &ReportPreviewDialog::print);
    bar->addAction(QIcon::fromTheme(u"document-save-as"_s, standard(QStyle::SP_DialogSaveButton)),
                   u"Сохранить в PDF"_s, this, &ReportPreviewDialog::saveAsPdf);
    bar->addAction(QIcon::fromTheme(u"document-page-setup"_s), u"Параметры страницы"_s, this,
                   &ReportPreviewDialog::pageSetup);
    bar->addSeparator();
    bar->addAction(QIcon::fromTheme(u"zoom-in"_s), u"Увеличить"_s, m_preview,
                   [this] { m_preview->zoomIn(); });
    bar->addAction(QIcon::fromTheme(u"zoom-out"_s), u"Уменьшить"_s, m_preview,
                   [this] { m_preview->zoomOut(); });
    bar->addAction(QIcon::fromTheme(u"zoom-original"_s), u"100 %"_s, m_preview, [this] {
        m_preview->setZoomMode(QPrintPreviewWidget::CustomZoom);
        m_preview->setZoomFactor(1.0);
    });
    bar->addAction(QIcon::fromTheme(u"zoom-fit-width"_s), u"По ширине"_s, m_preview,
                   &QPrintPreviewWidget::fitToWidth);
    bar->addAction(QIcon::fromTheme(u"zoom-fit-best"_s), u"Страница целиком"_s, m_preview,
                   &QPrintPreviewWidget::fitInView);
    bar->addSeparator();
    bar->addAction(standard(QStyle::SP_MediaSkipBackward), u"Первая страница"_s, this,
                   [this] { showPage(1); });
    bar->addAction(standard(QStyle::SP_MediaSeekBackward), u"Предыдущая страница"_s, this,
                   [this] { showPage(currentPage() - 1); });
    m_pageLabel = new QLabel(bar);
    m_pageLabel->setMargin(6);
    bar->addWidget(m_pageLabel);
    bar->addAction(standard(QStyle::SP_MediaSeekForward), u"Следующая страница"_s, this,
                   [this] { showPage(currentPage() + 1); });
    bar->addAction(standard(QStyle::SP_MediaSkipForward), u"Последняя страница"_s, this,
                   [this] { showPage(pageCount()); });
    bar->addSeparator();
    bar->addAction(standard(QStyle::SP_DialogCloseButton), u"Закрыть"_s, this, &QDialog::reject);
}

int ReportPreviewDialog::currentPage() const
{
    return m_preview->currentPage();
}

QString ReportPreviewDialog::defaultPdfPath() const
{
    QString name = m_document.title.isEmpty() ? u"Отчёт"_s : m_document.title;
    // Characters that no file system takes.
    static const QString forbidden = u"\\/:*?\"<>|"_s;
    for (QChar& c : name)
        if (forbidden.contains(c))
            c = u'_';
    return QDir(QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation))
        .filePath(name + u".pdf"_s);
}

void ReportPreviewDialog::paintPreview(QPrinter* printer)
{
    QList<int> all;
    for (int i = 0; i < pageCount(); ++i)
        all.append(i);
    try {
        paintPages(m_document, *printer, all);
    } catch (const ReportError& e) {
        Q_EMIT failed(e.text());
    }
}

void ReportPreviewDialog::showPage(int number)
{
    m_preview->setCurrentPage(std::clamp(number, 1, std::max(1, pageCount())));
    updatePageLabel();
}

void ReportPreviewDialog::updatePageLabel()
{
    m_pageLabel->setText(u"%1 / %2"_s.arg(currentPage()).arg(pageCount()));
}

void ReportPreviewDialog::print()
{
    m_printPrinter.setPrintRange(QPrinter::AllPages);
    QPrintDialog dialog(&m_printPrinter, this);
    dialog.setOption(QAbstractPrintDialog::PrintPageRange);
    dialog.setOption(QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(1, pageCount());
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        printDocument(m_document, m_printPrinter);
    } catch (const ReportError& e) {
        Q_EMIT failed(e.text());
    }
}

void ReportPreviewDialog::pageSetup()
{
    QPageSetupDialog dialog(&m_printPrinter, this);
    dialog.exec();
    // The form is drawn for its own paper: whatever was chosen, its size and orientation stay.
    preparePrinter(m_printPrinter, m_document);
}

void ReportPreviewDialog::saveAsPdf()
{
    const QString path =
        QFileDialog::getSaveFileName(this, u"Сохранить в PDF"_s, defaultPdfPath(), u"Документ PDF (*.pdf)"_s);
    if (path.isEmpty())
        return;
    try {
        exportPdf(m_document, path);
    } catch (const ReportError& e) {
        Q_EMIT failed(e.text());
    }
}

void showReportPreview(const ReportDocument& document, QWidget* parent,
                       const std::function<void(const QString&)>& onFailure)
{
    ReportPreviewDialog dialog(document, parent);
    if (onFailure)
        QObject::connect(&dialog, &ReportPreviewDialog::failed, &dialog, onFailure);
    dialog.setWindowState(dialog.windowState() | Qt::WindowMaximized);
    dialog.exec();
}
