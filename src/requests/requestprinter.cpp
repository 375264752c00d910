#include "requests/requestprinter.h"

#include "db/dataset.h"
#include "report/reportdatasource.h"
#include "report/reportengine.h"
#include "report/reportpreviewdialog.h"
#include "requests/requestoperations.h"
#include "ui/guard.h"
#include "ui/messages.h"
#include "ui/modalrunner.h"
#include "ui/services.h"

using namespace Qt::StringLiterals;

namespace {

// Rows of a dataset as the report reads them: every row, or only the current one.
class DatasetReportSource final : public ReportDataSource
{
public:
    enum class Rows
    {
        All,
        Current
    };

    DatasetReportSource(QString name, const Dataset& dataset, Rows rows)
        : m_name(std::move(name)), m_dataset(dataset), m_rows(rows)
    {}

    QString name() const override { return m_name; }
    QStringList fieldNames() const override
    {
        return m_dataset.isOpen() ? m_dataset.fieldNames() : QStringList();
    }
    int rowCount() const override
    {
        if (!m_dataset.isOpen() || m_dataset.isEmpty())
            return 0;
        return m_rows == Rows::All ? m_dataset.recordCount() : 1;
    }
    QVariant value(int row, const QString& field) const override
    {
        const int position = m_rows == Rows::All ? row : m_dataset.currentRow();
        return m_dataset.valueAt(position, m_dataset.fieldIndex(field));
    }

private:
    QString m_name;
    const Dataset& m_dataset;
    Rows m_rows;
};

} // namespace

RequestPrinter::RequestPrinter(RequestOperations& requests, QWidget* parent)
    : m_requests(requests), m_parent(parent)
{}

ReportDocument RequestPrinter::build(const QString& templatePath)
{
    // The lines printed are those stored now, not those read when the request was chosen.
    m_requests.MemTableEh_zaAfterScroll();
    const DatasetReportSource request(u"frxDBDataset_za"_s, m_requests.requestList(),
                                      DatasetReportSource::Rows::Current);
    const DatasetReportSource lines(u"frxDBDataset_sp"_s, m_requests.lines(), DatasetReportSource::Rows::All);
    ReportDocument document = buildReport(templatePath, {&request, &lines});
    document.title = u"Заявка № "_s + m_requests.requestList().text(u"НомерЗаявки"_s);
    // The form went through the lines from the first to the last, and the grid stays where it ended.
    if (m_requests.lines().isOpen() && !m_requests.lines().isEmpty())
        m_requests.lines().last();
    return document;
}

void RequestPrinter::print(const QString& templatePath)
{
    PreviewEnvironment environment;
    // The print dialog, page set-up and the file dialog open from the preview like any modal window.
    environment.runDialog = [](QDialog& dialog) { return modalRunner().run(dialog); };
    ReportPreviewDialog preview(build(templatePath), m_parent, std::move(environment));
    preview.setWindowState(preview.windowState() | Qt::WindowMaximized);
    QObject::connect(&preview, &ReportPreviewDialog::failed, &preview,
                     [](const QString& text) { ui::showError(messages(), text); });
    modalRunner().run(preview);
}

void RequestPrinter::BitBtn_print_zaClick()
{
    print(requestFormTemplatePath());
}

void RequestPrinter::BitBtn_testClick()
{
    print(debugRequestFormTemplatePath());
}
