#include "report/printserver.h"

#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPrinterInfo>
#include <QTimer>

#include <future>
#include <memory>
#include <thread>

namespace {

bool answered(const std::future<QStringList>& answer, std::chrono::milliseconds wait)
{
    return answer.wait_for(wait) == std::future_status::ready;
}

} // namespace

QStringList systemPrinterQueues()
{
    return QPrinterInfo::availablePrinterNames();
}

PrintServer::PrintServer() : PrintServer(systemPrinterQueues) {}

PrintServer::PrintServer(Lister lister, std::chrono::milliseconds timeout)
    : m_lister(std::move(lister)), m_timeout(timeout)
{}

std::optional<QStringList> PrintServer::queues() const
{
    using namespace std::chrono_literals;
    // The program's only worker thread: the platform's question to the print server cannot be interrupted,
    // so it runs apart from the window. The thread holds the task (and with it a copy of the lister) and
    // nothing of the window's; when the answer comes too late, it is dropped with the task.
    auto task = std::make_shared<std::packaged_task<QStringList()>>(m_lister);
    std::future<QStringList> answer = task->get_future();
    std::thread([task] { (*task)(); }).detach();

    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    // A server that answers at all mostly answers at once: no event loop for that.
    const std::chrono::milliseconds first = std::min<std::chrono::milliseconds>(m_timeout, 100ms);
    if (!answered(answer, first)) {
        // Waiting longer keeps the windows painted; user input waits, so nothing starts a second print.
        QEventLoop loop;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
            if (answered(answer, 0ms))
                loop.quit();
        });
        poll.start(20ms);
        QTimer::singleShot(m_timeout - first, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    QGuiApplication::restoreOverrideCursor();
    if (!answered(answer, 0ms))
        return std::nullopt;
    return answer.get();
}
