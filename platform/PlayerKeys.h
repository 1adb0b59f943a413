#pragma once

#include <QKeySequence>
#include <QList>
#include <QObject>

#include <functional>

class MediaPlayer;
class QShortcut;
class QWidget;

// The player's keys anywhere in a window, whichever control has the focus. None is a bare letter,
// digit, Enter, Space or arrow, so a tree keeps its own keys (play, browse, type to find). The
// keyboard's media keys count too where the desktop hands them to the window.
class PlayerKeys : public QObject
{
    Q_OBJECT
public:
    enum class Command { PlayPause, Pause, Stop, Mute, VolumeUp, VolumeDown, FullScreen, LeaveFullScreen };
    struct Binding
    {
        QKeySequence keys;
        Command command;
    };
    static constexpr int VolumeStep = 5;
    static QList<Binding> bindings();

    PlayerKeys(QWidget* window, MediaPlayer* player);

    // Esc is the window's only while it is full screen, and stays free for its controls otherwise.
    // A window shown full screen by the desktop counts by itself; a chrome that fills the screen
    // its own way gives the question to ask here. It is asked again whenever the window's size,
    // place or state changes, so full screen entered any way (a key, a button, a double-click)
    // is left by Esc.
    void setFullScreenProbe(std::function<bool()> probe);

Q_SIGNALS:
    // F11, and Esc while full screen: the window's chrome decides what full screen is.
    void fullScreenToggleRequested();
    void fullScreenLeaveRequested();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void run(Command command);
    void updateEscape();
    void updateEscapeSoon();

    QWidget* m_window;
    MediaPlayer* m_player;
    QList<QShortcut*> m_escape;
    std::function<bool()> m_fullScreenProbe;
    bool m_updateQueued = false;
};
