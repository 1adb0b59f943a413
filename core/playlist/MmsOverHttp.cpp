#include "MmsOverHttp.h"

#include "UrlRules.h"

namespace mmsh {

bool isMmsOverHttpAnswer(const httpwire::Head& head)
{
    // An error page from such a server is an error like any other.
    if (head.status < 200 || head.status >= 300)
        return false;
    // The server name these servers have always given, whatever their make.
    if (head.value("Server").trimmed().toLower().startsWith("cougar"))
        return true;
    // The framed stream's own media types.
    const QByteArray type = head.value("Content-Type").trimmed().toLower();
    if (type.startsWith("application/vnd.ms.wms-hdr.asfv1") || type.startsWith("application/x-mms-framed"))
        return true;
    // The protocol's feature list ("broadcast", "seekable"...), sent as a pragma.
    for (const QByteArray& pragma : head.values("Pragma"))
        if (pragma.trimmed().toLower().startsWith("features="))
            return true;
    return false;
}

QUrl asMmsOverHttp(const QUrl& url)
{
    if (!urlrules::isPlainHttp(url))
        return url;
    QUrl mmsh = url;
    mmsh.setScheme(QStringLiteral("mmsh"));
    return mmsh;
}

QList<QUrl> referenceCandidates(const QList<QUrl>& refs)
{
    QList<QUrl> out;
    for (const QUrl& ref : refs) {
        if (urlrules::isPlainHttp(ref))
            out << asMmsOverHttp(ref);
        out << ref;
    }
    return out;
}

} // namespace mmsh
