#pragma once

#include "PlaybackEngine.h"
#include "PlaylistResolver.h"
#include "SessionClock.h"
#include "Timeouts.h"

#include <QSet>

#include <memory>

// One player's playback, without any widget: takes the URL a window writes, resolves playlists,
// tries their streams in order, reopens a dropped live stream, and holds the one failure the status
// line shows. The media-player control and anything else that plays (a radio without a picture)
// drive it the same way.
//
// Only the last URL written counts: a playlist answer or an engine report about an earlier one
// never changes the state.
//
// The URL written is in one of these states (enter() is the only place that changes it):
//
//   Idle ──URL──▶ Opening ──engine plays──▶ Playing ──drop──▶ Dropped ──delay──▶ Reopening
//                  │   ▲                      │  │               ▲  │                │  │
//                  │   └── entry ended, ──────┘  │               │  └─ budget spent ─┼──┼──▶ Failed
//                  │       next entry            │               └──── reopen failed ┘  │
//                  ├── nothing played ──▶ Failed │ recorded end                           │
//                  │                             ▼                                        │
//                  └─────── stop() ─────────▶ Stopped ◀──────────── plays again: Playing ◀┘
//
// The stage the status line shows follows from the state, the engine's buffering and the user's pause.
class PlaybackSession : public QObject
{
    Q_OBJECT
public:
    // A dropped live stream is reopened after each delay in turn (the last one repeats) until
    // the budget, counted from the drop, would be exceeded; then the user is told. A server that
    // restarts or a network that comes back within the budget is picked up again.
    struct ReconnectPolicy
    {
        QList<int> delaysMs = {1000, 2000, 4000, 8000};
        qint64 budgetMs = timeouts::ReconnectBudget.count();
        qint64 stableRunMs = timeouts::StableRun.count(); // a stream that then ran this long earns a full budget anew
    };

    // One URL may not lead the session through more than this many addresses (playlists fetched
    // and streams opened), nor keep it connecting longer than the open budget: a playlist of
    // thousands of dead entries ends with a clear message instead of hours of "connecting".
    static constexpr int MaxAddressesTried = 16;
    static constexpr int DefaultOpenBudgetMs = timeouts::ms(timeouts::SessionOpen);

    enum class State { Idle, Opening, Playing, Dropped, Reopening, Stopped, Failed };

    explicit PlaybackSession(std::unique_ptr<PlaybackEngine> engine, QObject* parent = nullptr);
    PlaybackSession(std::unique_ptr<PlaybackEngine> engine, SessionClock& clock, QObject* parent = nullptr);
    ~PlaybackSession() override;

    // Returns at once. The same URL again opens it anew; a new one replaces the old at once; an
    // empty one stops. Without auto start the URL is only remembered.
    void setURL(const QString& url);
    // Fetches the playlist of a URL that may be written next (see PlaylistResolver::prefetch).
    void prefetch(const QString& url)
    {
        m_resolver->prefetch(url.trimmed().isEmpty() ? QUrl() : QUrl::fromUserInput(url.trimmed()));
    }
    QString URL() const { return m_url; }
    void setAutoStart(bool autoStart) { m_autoStart = autoStart; }

    // The user's transport: stop, and play/pause (which restarts a stopped stream from now).
    void stop();
    void togglePause();
    bool paused() const { return m_paused; }

    State state() const { return m_state; }
    PlaybackStage stage() const { return m_stage; }
    int percent() const { return m_percent; }
    PlaybackFailure failure() const { return m_failure; }
    QString statusText() const;
    // What the stream itself says is playing (a radio's song), cleaned; empty when it says
    // nothing, and from a new URL, a stop or a drop on until the stream names it again.
    QString streamTitle() const { return m_streamTitle; }
    // The stream the engine was last asked to open (after playlists were resolved).
    QUrl currentStream() const { return m_currentStream; }
    // Whether the user's transport has anything to act on.
    bool active() const;

    PlaybackEngine* engine() const { return m_engine.get(); }
    void setResolverLimits(const PlaylistResolver::Limits& limits);
    void setReconnectPolicy(const ReconnectPolicy& policy) { m_policy = policy; }
    void setOpenBudgetMs(int ms) { m_openBudgetMs = ms; }

Q_SIGNALS:
    void stageChanged(PlaybackStage stage);
    void pausedChanged(bool paused);
    void streamTitleChanged(const QString& title);
    // The first picture of the stream in flight reached a surface.
    void firstFrame();

private:
    // A stream or playlist still to try, and the playlist entry it stands for: the addresses of
    // one entry are alternatives, the entries a sequence.
    struct Candidate
    {
        QUrl url;
        int entry = 0;
    };

    void enter(State next);
    enum class Announce { OnChange, Always };
    void show(PlaybackStage stage, int percent = 0, Announce announce = Announce::OnChange);
    void startOpening();
    void tryNext();
    void resolverFinished(const PlaylistResolver::Outcome& outcome);
    void openInEngine(const Candidate& candidate, const HandedOverStream::Handle& stream = {});
    void fail(PlaybackFailure failure);
    void giveUp(PlaybackFailure fallback);
    void resetAttempts();
    bool nextEntryQueued();

    // While a new URL is looked at (its playlist fetched), the engine still plays the stream
    // before it; only once the engine has been given an address of this URL do its reports
    // count. Until then its playing, its pictures or its drop would pass for the new URL's.
    bool engineSpeaksForUs() const { return m_currentStream.isValid(); }
    void engineConnected();
    void engineBuffering(int percent);
    void enginePlaying();
    void enginePausedChanged(bool paused);
    void engineFrameRendered();
    void setStreamTitle(const QString& title);
    void engineOpenFailed(PlaybackFailure failure, const QString& detail);
    void engineEnded(PlaybackFailure failure);
    void scheduleReconnect(PlaybackFailure failure);
    void openBudgetSpent();

    std::unique_ptr<PlaybackEngine> m_engine;
    SessionClock& m_clock;
    PlaylistResolver* m_resolver = nullptr;
    bool m_autoStart = true;
    ReconnectPolicy m_policy;
    int m_openBudgetMs = DefaultOpenBudgetMs;

    State m_state = State::Idle;
    PlaybackStage m_stage = PlaybackStage::Idle;
    int m_percent = 0;
    bool m_paused = false; // the user's pause, across streams

    // The URL written and the walk through what it leads to.
    QString m_url;
    QList<Candidate> m_queue;
    QSet<QUrl> m_seen;
    int m_tried = 0;
    int m_entries = 0; // entries numbered so far
    Candidate m_current;
    QUrl m_currentStream;
    PlaybackFailure m_failure = PlaybackFailure::None;
    bool m_pictureShown = false; // of the stream in flight
    QString m_streamTitle;

    // Reopening a dropped stream.
    int m_reconnects = 0;
    qint64 m_droppedAt = -1; // the first drop of the current run of reopens
    qint64 m_playingSince = -1;

    std::unique_ptr<SessionClock::Alarm> m_openBudget;  // runs while Opening
    std::unique_ptr<SessionClock::Alarm> m_reopenDelay; // runs while Dropped
};
