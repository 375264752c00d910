#include "db/odbcconnection.h"

#include <QStringList>

using namespace Qt::StringLiterals;

namespace odbc {

QString quoteValue(const QString& value)
{
    const bool needsBraces = value.contains(u';') || value.contains(u'{') || value.contains(u'}') ||
                             value.contains(u'=') || value != value.trimmed();
    if (!needsBraces)
        return value;
    QString escaped = value;
    escaped.replace(u"}"_s, u"}}"_s);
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
    driver.replace(u"}"_s, u"}}"_s);
    return {
        u"DRIVER={"_s + driver + u'}',
        pair("Trusted_Connection", u"Yes"_s),
        pair("DATABASE", quoteValue(site.database)),
        pair("SERVER", quoteValue(site.host)),
    };
}

} // namespace

OdbcSettings userCheckConnection(const ServerSite& site)
{
    QStringList pairs = commonPairs(site);
    pairs << pair("UseProcForPrepare", u"1"_s) << pair("AutoTranslate", u"Yes"_s)
          << pair("WSID", quoteValue(site.workstation)) << pair("Encrypt", u"No"_s);
    // The private connection's string ends with a ";" after its last pair; the main one does not.
    return {pairs.join(u';') + u';', u"SQL_ATTR_PACKET_SIZE=4096"_s};
}

OdbcSettings mainConnection(const ServerSite& site)
{
    return {commonPairs(site).join(u';'), QString()};
}

} // namespace odbc
