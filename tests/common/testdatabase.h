#pragma once

#include "db/connection.h"

#include <QString>
#include <QTemporaryDir>
#include <QVariantList>
#include <memory>

using namespace Qt::StringLiterals;

// A fresh embedded database for one test: a file in its own temporary folder with the whole schema,
// connected as adminLogin (the creator that add_Заявку records), and the demo plant when asked for (built
// once per test program and login, then copied, so that a fresh demo database costs little). Gone when the
// object is destroyed. The demo's fixed facts (workshop codes, logins) are in embedded/embeddeddatabase.h,
// namespace embedded::demo.
//
//     TestDatabase db;                        // schema only: add the test's own fixture rows
//     db.exec("INSERT INTO Таблица_Цеха (Код_Цеха, Цех) VALUES (1, '12')");
//     Window window(db.connection());
//     QCOMPARE(db.connection().statementLog(), expected);
//
// exec() and value() go straight to SQLite: they are not in the connection's statement log, so the
// log holds only what the code under test sent.
class TestDatabase
{
public:
    enum class Content
    {
        SchemaOnly,
        Demo
    };

    explicit TestDatabase(Content content = Content::SchemaOnly, const QString& adminLogin = u"admin"_s);
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    Connection& connection() { return *m_connection; }
    QString path() const { return m_path; }

    // Runs SQLite statements (several, separated by semicolons) for the test's own fixture. Fails the
    // running test with SQLite's text on an error.
    void exec(const QString& sql);
    // One statement with bound values; returns the new row's key for an INSERT.
    qint64 insert(const QString& sql, const QVariantList& values);
    // The first column of the first row (null when there is none).
    QVariant value(const QString& sql, const QVariantList& values = {});
    // Every row of a query, each row's values joined by "|" (null as "NULL"), for one QCOMPARE.
    QStringList rows(const QString& sql, const QVariantList& values = {});

private:
    QTemporaryDir m_dir;
    QString m_path;
    std::unique_ptr<Connection> m_connection;
};
