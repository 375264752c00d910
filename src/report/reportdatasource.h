#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// A named table of rows that a report reads. The program adapts its datasets to it; the engine only reads.
// value() returns an int, qlonglong, double, bool, QString, QDate or QDateTime; a null or invalid QVariant is
// an empty value. A source that no data band repeats is read at its first row (the program passes the
// current record as a one-row source).
class ReportDataSource
{
public:
    virtual ~ReportDataSource() = default;

    virtual QString name() const = 0;
    virtual QStringList fieldNames() const = 0;
    virtual int rowCount() const = 0;
    // row is in [0, rowCount()), field is one of fieldNames().
    virtual QVariant value(int row, const QString& field) const = 0;
};

// Rows held in memory: for a record copied out of a dataset, and for tests.
class MemoryDataSource final : public ReportDataSource
{
public:
    MemoryDataSource(QString name, QStringList fields) : m_name(std::move(name)), m_fields(std::move(fields))
    {}

    // The values in the order of the field names; missing trailing values are empty.
    void appendRow(QVariantList values) { m_rows.append(std::move(values)); }

    QString name() const override { return m_name; }
    QStringList fieldNames() const override { return m_fields; }
    int rowCount() const override { return int(m_rows.size()); }
    QVariant value(int row, const QString& field) const override
    {
        const qsizetype column = m_fields.indexOf(field);
        const QVariantList& values = m_rows.at(row);
        return column >= 0 && column < values.size() ? values.at(column) : QVariant();
    }

private:
    QString m_name;
    QStringList m_fields;
    QList<QVariantList> m_rows;
};
