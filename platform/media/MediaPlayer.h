#pragma once

#include "PlaybackSession.h"

#include <QTimer>
#include <QWidget>

class HostServices;
class QBoxLayout;
class QLabel;
class QSlider;
class QToolButton;
class VideoSurface;

// The media-player control the windows place: write URL and it connects, buffers and plays by
// itself through its playback session; failures show only in the status line. The control itself
// holds the picture, the transport bar and the mouse.
class MediaPlayer : public QWidget
{
    Q_OBJECT
public:
    enum class UiMode { Mini, Full };

    struct Settings
    {
        bool autoStart = true;
        UiMode uiMode = UiMode::Mini;
        int volume = 50;
        bool mute = false;
        bool stretchToFit = false; // scale the picture to the rectangle (keeping its shape), not at its own size
        bool enableContextMenu = true;
        bool enableErrorDialogs = false;
    };

    // The engine comes from `engines` (a test's double), or when it is empty is the real one;
    // `host` (may be null) hears of an engine that cannot start after all.
    MediaPlayer(const Settings& settings, QWidget* parent, const PlaybackEngineFactory& engines, HostServices* host);
    ~MediaPlayer() override;

    // Returns at once. The same URL again opens it anew; a new one replaces the old at once.
    void setURL(const QString& url)
    {
        m_prefetchDwell.stop();
        m_session->setURL(url);
    }
    // The URL the user is about to choose (the selected channel): once the selection has rested
    // a moment, its playlist is fetched so that writing URL plays sooner. Never plays by itself;
    // another URL, or an empty one, drops what was fetched ahead.
    void prefetch(const QString& url);
    static constexpr int PrefetchDwellMs = 150;
    // Something is likely to be played soon (the user opened a group of channels): the playback
    // engine starts loading now, beside the window, so a quick first click does not wait for it.
    void expectPlayback();
    QString URL() const { return m_session->URL(); }

    const Settings& settings() const { return m_settings; }
    // The volume control's value, 0 to 100; setting it moves the control and the engine.
    int volume() const;
    void setVolume(int volume);
    bool muted() const { return m_muted; }
    void setMuted(bool muted);
    void toggleMute() { setMuted(!m_muted); }
    // The transport bar's play/pause button, for keys and menus.
    void togglePause() { m_session->togglePause(); }
    void stop() { m_session->stop(); }
    PlaybackStage stage() const { return m_session->stage(); }
    PlaybackFailure lastFailure() const { return m_session->failure(); }
    QString statusText() const { return m_session->statusText(); }
    // The stream the engine was last asked to open (after playlists were resolved).
    QUrl currentStream() const { return m_session->currentStream(); }

    PlaybackSession* session() const { return m_session; }
    PlaybackEngine* engine() const { return m_session->engine(); }

    // Room at the right end of the status line that the host window covers with a control of its
    // own; the text ends in "…" before it.
    void setStatusLineRightMargin(int pixels);

    // Bounds for playlists fetched by this control.
    void setResolverLimits(const PlaylistResolver::Limits& limits) { m_session->setResolverLimits(limits); }

Q_SIGNALS:
    // Button and shift masks as the windows expect them; X, Y in pixels within the control.
    void MouseDown(int button, int shift, float x, float y);
    void MouseMove(int button, int shift, float x, float y);
    void stageChanged(PlaybackStage stage);
    void volumeChanged(int volume);
    void firstFrame();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void buildControls();
    void layoutChildren();
    void showStage();
    void showPicture(PlaybackStage stage);
    void updateControls();
    void showPosition(double seconds, double duration);

    Settings m_settings;
    PlaybackSession* m_session = nullptr;

    QWidget* m_video = nullptr;
    VideoSurface* m_surface = nullptr; // the engine's surface; none for an engine without pictures
    QWidget* m_bar = nullptr;
    QToolButton* m_playPause = nullptr;
    QToolButton* m_stop = nullptr;
    QToolButton* m_muteButton = nullptr;
    QSlider* m_volume = nullptr;
    QSlider* m_position = nullptr; // full transport bar only
    QLabel* m_time = nullptr;      // full transport bar only
    QLabel* m_status = nullptr;
    QBoxLayout* m_fullTop = nullptr;  // full bar: the position row
    QBoxLayout* m_fullRows = nullptr; // full bar: its three rows
    bool m_muted = false;
    bool m_realEngine = false; // not a test's double: the engine's module is ours to load
    QTimer m_prefetchDwell;    // a selection only passing over a channel fetches nothing
    QString m_prefetchUrl;
};
