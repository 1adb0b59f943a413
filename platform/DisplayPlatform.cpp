#include "DisplayPlatform.h"

#include <QtGlobal>

#include <xcb/xcb.h>

namespace displayplatform {

namespace {
constexpr char kPlatform[] = "QT_QPA_PLATFORM";
bool g_setHere = false;
} // namespace

QString choose(const Environment& env)
{
    if (!env.qpaPlatform.trimmed().isEmpty())
        return {};
    const bool wayland = !env.waylandDisplay.isEmpty() || env.sessionType.compare(u"wayland", Qt::CaseInsensitive) == 0;
    if (!wayland || env.display.isEmpty())
        return {}; // an X11 session needs nothing; without an X server only the native client remains
    return QStringLiteral("xcb");
}

bool preferX11InWaylandSession()
{
    const Environment env{qEnvironmentVariable(kPlatform), qEnvironmentVariable("WAYLAND_DISPLAY"),
                          qEnvironmentVariable("XDG_SESSION_TYPE"), qEnvironmentVariable("DISPLAY")};
    const QString platform = choose(env);
    if (platform.isEmpty())
        return false;
    // A session that names an X server which does not answer: the toolkit's own choice still may.
    xcb_connection_t* connection = xcb_connect(qPrintable(env.display), nullptr);
    const bool answers = xcb_connection_has_error(connection) == 0;
    xcb_disconnect(connection);
    if (!answers)
        return false;
    qputenv(kPlatform, platform.toLatin1());
    g_setHere = true;
    return true;
}

void forgetChoice()
{
    if (g_setHere)
        qunsetenv(kPlatform);
    g_setHere = false;
}

} // namespace displayplatform
