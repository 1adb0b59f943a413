/*
 * Classifies URLs by scheme, always comparing without regard to case, and checks table addresses
 * against one regular expression. That expression is built from kTableSchemes by tableUrlPattern.
 */
#include "UrlRules.h"

#include <QRegularExpression>
#include <QStringList>

namespace urlrules {

namespace {

bool schemeIs(const QUrl& url, QStringView scheme) { return url.scheme().compare(scheme, Qt::CaseInsensitive) == 0; }

template <std::size_t N> bool schemeIn(const QUrl& url, const std::array<QStringView, N>& schemes)
{
    const QString scheme = url.scheme();
    for (QStringView allowed : schemes) {
        if (scheme.compare(allowed, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

} // namespace

bool isHttpScheme(QStringView scheme)
{
    return scheme.compare(u"http", Qt::CaseInsensitive) == 0 || scheme.compare(u"https", Qt::CaseInsensitive) == 0;
}

bool isHttp(const QUrl& url) { return isHttpScheme(url.scheme()); }

bool isHttps(const QUrl& url) { return schemeIs(url, u"https"); }

bool isPlainHttp(const QUrl& url) { return schemeIs(url, u"http"); }

bool isDialableHttp(const QUrl& url) { return isHttp(url) && !url.host(QUrl::FullyEncoded).isEmpty(); }

bool isNetworkStream(const QUrl& url)
{
    // A relative URL or one without a host is refused before the scheme is looked at.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty())
        return false;
    return schemeIn(url, kStreamSchemes);
}

QString tableUrlPattern()
{
    QStringList schemes;
    for (QStringView scheme : kTableSchemes)
        schemes << scheme.toString();
    // The build matches line by line after refusing blanks and tabs; \s here stands for that.
    return QStringLiteral(R"(^(%1)://[^/?#:@\s]+(:[0-9]+)?([/?#]\S*)?$)").arg(schemes.join(u'|'));
}

bool isTableUrl(const QString& url)
{
    // Compiled once, on the first call.
    static const QRegularExpression form(tableUrlPattern());
    return form.match(url).hasMatch();
}

} // namespace urlrules
