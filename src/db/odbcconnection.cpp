#include "odbcconnection.h"

#include <QStringList>

namespace odbc {

QString quoteValue(const QString& value)
{
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                             value.contains(u'=') || value != value.trimmed();
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(QLatin1String("}"), QLatin1String("}}"));
    return u'{' + escaped + u'}';
}

namespace {

QString pair(const char* key, const QString& value)
{
    return QLatin1String(key) + u'=' + value;
}

QStringList commonPairs(const ServerSite& site)
{
    // The driver name is always braced, as ODBC expects for names with blanks.
    QString driver = site.driver;
    driver.replace(QLatin1String("}"), QLatin1String("}}"));
    return {
        QStringLiteral("DRIVER={") + driver + u'}',
        pair("Trusted_Connection", QStringLiteral("Yes")),
        pair("DATABASE", quoteValue(site.database)),
        pair("SERVER", quoteValue(site.host)),
    };
}

} // namespace

OdbcSettings userCheckConnection(const ServerSite& site)
{
    QStringList pairs = commonPairs(site);
    pairs << pair("UseProcForPrepare", QStringLiteral("1")) << pair("AutoTranslate", QStringLiteral("Yes"))
          << pair("WSID", quoteValue(site.workstation)) << pair("Encrypt", QStringLiteral("No"));
    // The private connection's string ends with a ";" after its last pair; the main one does not.
    return {pairs.join(u';') + u';', QStringLiteral("SQL_ATTR_PACKET_SIZE=4096")};
}

OdbcSettings mainConnection(const ServerSite& site)
{
    return {commonPairs(site).join(u';'), QString()};
}

} // namespace odbc
