#pragma once

#include "db/connection.h"
#include "embedded/embeddeddatabase.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <malloc.h>

// The generated database the benchmarks share: 100,000 tooling items and 20,000 requests, made once
// per build folder (it takes a while) and reused by later runs.
inline QString largeDatabasePath()
{
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("bench-large-100000.sqlite"));
    if (!QFile::exists(path)) {
        const QString partial = path + QStringLiteral(".part");
        QFile::remove(partial);
        {
            auto connection = Connection::openEmbedded(partial, embedded::procedures(QStringLiteral("benchmark")));
            embedded::createSchema(*connection);
            embedded::fillLarge(*connection, 100000, 20000, QStringLiteral("benchmark"));
        }
        QFile::remove(partial + QStringLiteral("-wal"));
        QFile::remove(partial + QStringLiteral("-shm"));
        QFile::rename(partial, path);
    }
    return path;
}

inline std::unique_ptr<Connection> openLargeDatabase()
{
    return Connection::openEmbedded(largeDatabasePath(), embedded::procedures(QStringLiteral("benchmark")));
}

// Bytes the heap holds now; differences give what a structure costs.
inline size_t heapInUse()
{
    return mallinfo2().uordblks;
}
