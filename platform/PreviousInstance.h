#pragma once

#include <QString>

class QObject;

// Answers whether another instance of the program was running when this process started.
// The answer is taken once, by claiming a name in the abstract socket namespace: no file is
// made, and the kernel frees the name when its holder dies, so a crashed instance never
// blocks the next start. Anyone on the machine may bind any abstract name, so a name counts
// as this user's running instance only when its holder runs as this user; another user's
// squatter moves the claim on to the next name of a short series, and never locks the user out.
class PreviousInstance
{
public:
    // Call once at process start, after the application object exists.
    static void decide(const QString& name = defaultName());
    static bool wasRunningAtStart();
    // Gives the name up (when the last window goes): a new start is welcome from then on, even
    // while this process still ends.
    static void release();
    static QString defaultName();

    // Claims `name` (or, when other users hold it, the next of its series) for as long as
    // `owner` lives; false when a process of this user holds it.
    static bool tryClaim(const QString& name, QObject* owner);

    // One spelling per display, whichever way the environment writes it: ":0", ":0.0",
    // "unix:0" and "/tmp/.X11-unix/X0" are one X display. A Wayland display wins over the X
    // one, as the toolkit picks it first; a path inside the runtime folder is its bare name.
    static QString displayKey(const QString& waylandDisplay, const QString& x11Display, const QString& runtimeDir);
    static QString normalizedX11Display(const QString& display);
};
