#pragma once

#include <QString>

#include <memory>

class QLocalServer;

// Answers whether another instance of the program was running when this process started.
// The answer is taken once, by claiming a name in the abstract socket namespace: no file is
// made, and the kernel frees the name when its holder dies, so a crashed instance never
// blocks the next start. Anyone on the machine may bind any abstract name, so a name counts
// as this user's running instance only when its holder runs as this user; another user's
// squatter moves the claim on to the next name of a short series, and never locks the user out.
class PreviousInstance
{
public:
    // Claims `name` (or, when other users hold it, the next of its series) for as long as this
    // object lives, or until release(). The answer is taken here, once.
    explicit PreviousInstance(const QString& name = defaultName());
    ~PreviousInstance();
    PreviousInstance(const PreviousInstance&) = delete;
    PreviousInstance& operator=(const PreviousInstance&) = delete;

    // Whether a process of this user held the name when this object claimed it.
    bool wasRunningAtStart() const { return m_wasRunning; }
    // Gives the name up (when the last window goes): a new start is welcome from then on, even
    // while this process still ends.
    void release();

    static QString defaultName();

    // One spelling per display, whichever way the environment writes it: ":0", ":0.0",
    // "unix:0" and "/tmp/.X11-unix/X0" are one X display. A Wayland display wins over the X
    // one, as the toolkit picks it first; a path inside the runtime folder is its bare name.
    static QString displayKey(const QString& waylandDisplay, const QString& x11Display, const QString& runtimeDir);
    static QString normalizedX11Display(const QString& display);

private:
    bool m_wasRunning = false; // set by the claim below, so declared before it
    std::unique_ptr<QLocalServer> m_claim;
};
