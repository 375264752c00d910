#pragma once

#include <QString>

class QWidget;
class RequestOperations;
class ReportDocument;

// Prints the current request as the plant's purchase request form: re-reads its lines, loads the
// template anew, builds the pages and shows them in the preview, modally and maximised.
// The form's data sources: "frxDBDataset_za", the current request only, and "frxDBDataset_sp",
// every line. A missing or unbuildable template is reported (ReportError) and no preview opens.
class RequestPrinter
{
public:
    // The preview opens over `parent`.
    RequestPrinter(RequestOperations& requests, QWidget* parent);

    void BitBtn_print_zaClick();
    void BitBtn_testClick();

    // Re-reads the lines and builds the form from a template file, without showing it.
    ReportDocument build(const QString& templatePath);

private:
    void print(const QString& templatePath);
    RequestOperations& m_requests;
    QWidget* m_parent;
};
