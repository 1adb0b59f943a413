/*
 * Out-of-line HostServices destructor, and openLink, which shows a warning box naming the address
 * whenever openExternal refuses it.
 */
#include "HostServices.h"

#include <QCoreApplication>
#include <QtGlobal>

HostServices::~HostServices() = default;

void openLink(HostServices& host, const QString& url)
{
    if (!host.openExternal(QUrl(url)))
        host.messageBox(
            QCoreApplication::translate("openLink", "无法打开网页：%1\n请检查是否已安装网页浏览器。").arg(url),
            HostServices::Icon::Warning, QStringLiteral("Lumivo网络电视"));
}
