/*
 * Binds the player's keys for one window. bindings() is the table of keys and commands. The
 * constructor makes a window-wide QShortcut for each binding, all connected to run(), which drives
 * the MediaPlayer or emits the full-screen signals for the chrome. The Esc shortcuts are kept
 * apart and enabled only while the window counts as full screen. That state is recomputed when the
 * window's state, size, place or visibility changes, once at once and once more after the event is
 * handled.
 */
#include "PlayerKeys.h"

#include "MediaPlayer.h"

#include <QEvent>
#include <QMetaObject>

#include <QShortcut>
#include <QWidget>
#include <utility>

QList<PlayerKeys::Binding> PlayerKeys::bindings()
{
    using C = Command;
    // Several keys may share one command; the order of the rows does not matter.
    return {
        {QKeySequence(Qt::CTRL | Qt::Key_P), C::PlayPause},
        {QKeySequence(Qt::Key_MediaPlay), C::PlayPause}, // most keyboards' one play/pause key
        {QKeySequence(Qt::Key_MediaTogglePlayPause), C::PlayPause},
        {QKeySequence(Qt::Key_MediaPause), C::Pause},
        {QKeySequence(Qt::Key_MediaStop), C::Stop},
        {QKeySequence(Qt::CTRL | Qt::Key_M), C::Mute},
        {QKeySequence(Qt::Key_VolumeMute), C::Mute},
        {QKeySequence(Qt::CTRL | Qt::Key_Up), C::VolumeUp},
        {QKeySequence(Qt::Key_VolumeUp), C::VolumeUp},
        {QKeySequence(Qt::CTRL | Qt::Key_Down), C::VolumeDown},
        {QKeySequence(Qt::Key_VolumeDown), C::VolumeDown},
        {QKeySequence(Qt::Key_F11), C::FullScreen},
        {QKeySequence(Qt::Key_Escape), C::LeaveFullScreen},
    };
}

// A child of the window, so it is destroyed with it.
PlayerKeys::PlayerKeys(QWidget* window, MediaPlayer* player) : QObject(window), m_window(window), m_player(player)
{
    for (const Binding& b : bindings()) {
        auto* shortcut = new QShortcut(b.keys, window);
        shortcut->setContext(Qt::WindowShortcut);
        // Only the volume keys repeat while held; a held Ctrl+P toggles only once.
        shortcut->setAutoRepeat(b.command == Command::VolumeUp || b.command == Command::VolumeDown);
        const Command command = b.command;
        connect(shortcut, &QShortcut::activated, this, [this, command] { run(command); });
        // Every binding for LeaveFullScreen is gated by updateEscape().
        if (command == Command::LeaveFullScreen)
            m_escape.push_back(shortcut);
    }
    window->installEventFilter(this);
    // Starts with Esc disabled unless the window is full screen already.
    updateEscape();
}

void PlayerKeys::setFullScreenProbe(std::function<bool()> probe)
{
    m_fullScreenProbe = std::move(probe);
    // Asked at once, so a new probe takes effect without waiting for a window event.
    updateEscape();
}

bool PlayerKeys::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window) {
        switch (event->type()) {
        case QEvent::WindowStateChange:
        case QEvent::Resize:
        case QEvent::Move:
        case QEvent::Show:
            updateEscape();
            updateEscapeSoon();
            break;
        default:
            break;
        }
    }
    // Never consumes the event; the window handles it as usual.
    return QObject::eventFilter(watched, event);
}

// Asked once the event that changed the window is handled: whoever filled the screen may note
// that it did only after the window took its new size.
void PlayerKeys::updateEscapeSoon()
{
    // A burst of events, such as a Resize followed by a Move, queues just one later pass.
    if (std::exchange(m_updateQueued, true))
        return;
    QMetaObject::invokeMethod(
        this,
        [this] {
            // Cleared before updating, so an event raised during the update can queue another
            // pass.
            m_updateQueued = false;
            updateEscape();
        },
        Qt::QueuedConnection);
}

void PlayerKeys::updateEscape()
{
    // Without a probe only the desktop's own full screen counts.
    const bool full = (m_fullScreenProbe && m_fullScreenProbe()) || m_window->isFullScreen();
    for (QShortcut* s : std::as_const(m_escape))
        s->setEnabled(full);
}

void PlayerKeys::run(Command command)
{
    switch (command) {
    case Command::PlayPause:
        m_player->togglePause();
        break;
    case Command::Pause:
        // Pause never resumes: with nothing playing or already paused it does nothing.
        if (m_player->session()->active() && !m_player->session()->paused())
            m_player->togglePause();
        break;
    case Command::Stop:
        m_player->stop();
        break;
    case Command::Mute:
        m_player->toggleMute();
        break;
    case Command::VolumeUp:
        // For example, volume 50 becomes 55; any bound is left to setVolume.
        m_player->setVolume(m_player->volume() + VolumeStep);
        break;
    case Command::VolumeDown:
        m_player->setVolume(m_player->volume() - VolumeStep);
        break;
    case Command::FullScreen:
        Q_EMIT fullScreenToggleRequested();
        // Re-checked right after the signal, so a handler that changes full screen at once updates
        // Esc without waiting for the window's events.
        updateEscape();
        break;
    case Command::LeaveFullScreen:
        Q_EMIT fullScreenLeaveRequested();
        updateEscape();
        break;
    }
}
