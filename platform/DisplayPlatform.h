#pragma once

#include <QString>

// Which of the toolkit's display platforms the program asks for. The windows place themselves at
// the pointer, stay on top and move by their own chrome; a Wayland session allows none of that to
// a native client, so in such a session the program runs as an X client of the session's X server
// (XWayland) unless the user chose a platform.
namespace displayplatform {

struct Environment
{
    QString qpaPlatform;    // QT_QPA_PLATFORM: the user's choice
    QString waylandDisplay; // WAYLAND_DISPLAY
    QString sessionType;    // XDG_SESSION_TYPE
    QString display;        // DISPLAY: an X server beside the compositor
};

// "xcb" to ask for, or empty to leave the choice to the user and the toolkit.
QString choose(const Environment& env);

// Before the application object exists: applies choose() to this process's environment when an
// X server answers on DISPLAY. Returns whether it set a platform.
bool preferX11InWaylandSession();

// Once the application object exists: the choice leaves the environment again, so programs the
// player starts (the web browser) run as the user's session would run them.
void forgetChoice();

} // namespace displayplatform
