#include "report/printjob.h"

#include "report/paperplacement.h"
#include "report/reportpainter.h"

#include <QDir>
#include <QLibrary>
#include <QPainter>
#include <QPrinter>

using namespace Qt::StringLiterals;

namespace {

QString refused(const QString& printer, const QString& reason)
{
    return u"Принтер «%1» не принял задание: %2."_s.arg(printer, reason);
}

// What CUPS answered to the last request of this thread. The engine of a CUPS queue sends the job inside
// QPainter::end() and drops the answer, so it is read from the library that the engine used. Empty when
// the job was taken or the platform has no CUPS.
QString cupsRefusal()
{
#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
    static QLibrary cups(u"cups"_s, 2);
    using LastError = int (*)();
    using LastErrorString = const char* (*)();
    const auto lastError = reinterpret_cast<LastError>(cups.resolve("cupsLastError"));
    const auto lastErrorString = reinterpret_cast<LastErrorString>(cups.resolve("cupsLastErrorString"));
    if (!lastError || !lastErrorString)
        return {};
    // IPP status codes: below 0x0400 the request succeeded.
    const int status = lastError();
    if (status < 0x0400)
        return {};
    QString reason = u"ошибка сервера печати"_s;
    if (status == 0x0406)
        reason = u"на сервере печати нет такой очереди"_s;
    else if (status == 0x0506)
        reason = u"принтер не принимает задания"_s;
    else if (status == 0x0500 || status == 0x0503)
        reason = u"сервер печати недоступен"_s;
    return u"%1 (%2)"_s.arg(reason, QString::fromUtf8(lastErrorString()));
#else
    return {};
#endif
}

QList<int> selectedPages(const ReportDocument& document, const QPrinter& printer)
{
    const QPageRanges ranges =
        printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
    return pagesToPrint(int(document.pages.size()), ranges);
}

} // namespace

QString printReport(const ReportDocument& document, QPrinter& printer, const PrintServer& server)
{
    const QString file = printer.outputFileName();
    const QString name = printer.printerName();
    if (file.isEmpty()) {
        // The server may have gone, or the queue been removed, while the print dialog was open.
        const std::optional<QStringList> queues = server.queues();
        if (!queues)
            return refused(name, u"сервер печати не отвечает"_s);
        // CUPS answers for an unreachable server with an empty list.
        if (queues->isEmpty())
            return refused(name, u"сервер печати недоступен или не знает ни одной очереди"_s);
        if (!queues->contains(name))
            return refused(name, u"на сервере печати нет такой очереди"_s);
    }
    const QList<int> pages = selectedPages(document, printer);
    if (pages.isEmpty())
        return {};

    const PaperPlacement placement = placeOnPaper(document, printer.pageLayout());
    QPainter painter;
    if (!painter.begin(&printer)) {
        return file.isEmpty() ? refused(name, u"не удаётся начать печать"_s)
                              : u"Не удаётся записать файл %1"_s.arg(QDir::toNativeSeparators(file));
    }
    // Outside full-page mode the painter's origin is the corner of the printable area, not of the paper.
    const QPointF paperCorner = -printer.pageRect(QPrinter::DevicePixel).topLeft();
    bool first = true;
    for (const int index : pages) {
        if (!first)
            printer.newPage();
        first = false;
        painter.save();
        painter.translate(paperCorner);
        paintPlaced(painter, document.pages.at(index), placement);
        painter.restore();
    }
    painter.end();

    if (printer.printerState() == QPrinter::Error)
        return refused(name, u"ошибка принтера"_s);
    if (printer.printerState() == QPrinter::Aborted)
        return refused(name, u"задание прервано"_s);
    if (printer.outputFormat() == QPrinter::NativeFormat) {
        const QString refusal = cupsRefusal();
        if (!refusal.isEmpty())
            return refused(name, refusal);
    }
    return {};
}
