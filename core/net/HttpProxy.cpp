#include "HttpProxy.h"

#include "UrlRules.h"

#include <QtGlobal>

namespace httpproxy {
namespace {

QByteArray variable(const char* lower, const char* upper)
{
    QByteArray value = qgetenv(lower);
    if (value.isEmpty() && upper)
        value = qgetenv(upper);
    return value.trimmed();
}

bool bypassed(const QString& host, QByteArrayView noProxy)
{
    // Blanks become commas, so "a.com b.com,c.com" gives three patterns; empty pieces are skipped.
    for (QByteArray pattern : noProxy.toByteArray().replace(' ', ',').split(',')) {
        pattern = pattern.trimmed().toLower();
        if (pattern.isEmpty())
            continue;
        if (pattern == "*")
            return true;
        // "example.com:8080" becomes "example.com"; a bracketed IPv6 pattern keeps its colons.
        if (const qsizetype colon = pattern.lastIndexOf(':'); colon > 0 && !pattern.contains(']'))
            pattern.truncate(colon); // a port in the pattern: the host alone decides here
        if (pattern.startsWith('.'))
            pattern.remove(0, 1);
        const QString suffix = QString::fromLatin1(pattern);
        // "example.com" or ".example.com" matches "example.com" and "a.example.com" but not
        // "badexample.com".
        if (host == suffix || host.endsWith(u'.' + suffix))
            return true;
    }
    return false;
}

} // namespace

Settings fromEnvironment()
{
    // HTTP_PROXY in capitals is left alone: a web server's scripts get it from a request header.
    return {variable("http_proxy", nullptr), variable("https_proxy", "HTTPS_PROXY"), variable("no_proxy", "NO_PROXY")};
}

QUrl proxyFor(const QUrl& target, const Settings& settings)
{
    QByteArray chosen;
    if (urlrules::isHttps(target))
        chosen = settings.https.isEmpty() ? settings.http : settings.https;
    else if (urlrules::isPlainHttp(target))
        chosen = settings.http;
    if (chosen.isEmpty() || bypassed(target.host().toLower(), settings.noProxy))
        return {};
    QUrl proxy = QUrl::fromEncoded(chosen.contains("://") ? chosen : "http://" + chosen);
    if (!proxy.isValid() || !urlrules::isPlainHttp(proxy) || proxy.host().isEmpty())
        return {};
    return proxy;
}

} // namespace httpproxy
