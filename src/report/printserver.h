#pragma once

#include <QStringList>

#include <chrono>
#include <functional>
#include <optional>

// The names of the print queues that the system's print server offers. Blocks until the server answers;
// through Qt's print support, that is CUPS on Linux, which may wait minutes for a server that does not
// answer.
QStringList systemPrinterQueues();

// The print server as the preview meets it: asked for its queues before anything else touches printing (the
// print dialog, page set-up and every printer object ask the server again, each blocking the window), with
// a limit on how long the window waits for the answer.
class PrintServer
{
public:
    using Lister = std::function<QStringList()>;

    // The system's print server, given five seconds to answer.
    PrintServer();
    explicit PrintServer(Lister lister, std::chrono::milliseconds timeout = std::chrono::seconds(5));

    // The server's queues, or nothing when it did not answer within the timeout. Shows the busy cursor and
    // keeps the windows painted while it waits, but takes no input. The question runs in a thread of its own,
    // which is left to end by itself when the answer comes too late.
    std::optional<QStringList> queues() const;

private:
    Lister m_lister;
    std::chrono::milliseconds m_timeout;
};
