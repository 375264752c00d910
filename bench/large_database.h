#pragma once

#include "db/connection.h"
#include "embedded/embeddeddatabase.h"

#include <QDir>
#include <QFile>
#include <QString>
#include <malloc.h>

using namespace Qt::StringLiterals;

// The generated database the benchmarks share: 100,000 tooling items and 20,000 requests, made once
// per build folder (it takes a while) and reused by later runs.
inline QString largeDatabasePath()
{
    const QString path = QDir::current().absoluteFilePath(u"bench-large-100000.sqlite"_s);
    if (!QFile::exists(path)) {
        const QString partial = path + u".part"_s;
        QFile::remove(partial);
        {
            auto connection = Connection::openEmbedded(partial, embedded::procedures(u"benchmark"_s));
            embedded::createSchema(*connection);
            embedded::fillLarge(*connection, 100000, 20000, u"benchmark"_s);
        }
        QFile::remove(partial + u"-wal"_s);
        QFile::remove(partial + u"-shm"_s);
        QFile::rename(partial, path);
    }
    return path;
}

inline std::unique_ptr<Connection> openLargeDatabase()
{
    return Connection::openEmbedded(largeDatabasePath(), embedded::procedures(u"benchmark"_s));
}

// Bytes the heap holds now; differences give what a structure costs.
inline size_t heapInUse()
{
    return mallinfo2().uordblks;
}
