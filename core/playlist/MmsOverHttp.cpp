#include "MmsOverHttp.h"

namespace mmsh {

namespace {

bool isPlainHttp(const QUrl& url) { return url.scheme().compare(u"http", Qt::CaseInsensitive) == 0; }

} // namespace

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
    if (!isPlainHttp(url))
        return url;
    QUrl mmsh = url;
    mmsh.setScheme(QStringLiteral("mmsh"));
    return mmsh;
}

QList<QUrl> referenceCandidates(const QList<QUrl>& refs)
{
    QList<QUrl> out;
    for (const QUrl& ref : refs) {
        if (isPlainHttp(ref))
            out << asMmsOverHttp(ref);
        out << ref;
    }
    return out;
}

} // namespace mmsh
