#pragma once

#include "MpvCore.h"
#include "PlaybackEngine.h"
#include "Timeouts.h"
#include "VideoOutput.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QPointer>
#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <atomic>

struct mpv_event;

// The real engine: a core driven on the GUI thread. Events are drained when the core signals
// that some are waiting; an open that neither plays nor fails in time is stopped by a watchdog;
// mms:// rolls over from MMS over HTTP to MMS over TCP before giving up.
//
// One attempt at a time, in one of these stages (enter() is the only place that changes it):
//
//   Idle ──open──▶ LookingUp ──name found──▶ Opening ──file loaded──▶ Loaded ──restart──▶ Playing
//     ▲               │                        │  ▲                    │                  │  ▲
//     │               │ not found / watchdog   │  └── mms rollover ◀───┤ failed      cache│  │cache
//     │               ▼                        ▼                       ▼            empty ▼  │full
//     └──────── openFailed ◀──── log wait ◀── Failing ◀────────────────┘                Stalled
//
// A playing attempt that ends reports ended() and goes Idle; stop() and open() leave any stage.
class MpvEngine : public PlaybackEngine, public VideoOutput
{
    Q_OBJECT
public:
    struct Settings
    {
        MpvCore::Options core;
        int openTimeoutMs = timeouts::ms(timeouts::EngineWatchdog);
    };

    enum class Stage { Idle, LookingUp, Opening, Loaded, Playing, Stalled, Failing };

    explicit MpvEngine(QObject* parent = nullptr);
    explicit MpvEngine(const Settings& settings, QObject* parent = nullptr);
    ~MpvEngine() override;

    void open(const QUrl& url) override;
    void openHandedOver(const QUrl& url, const HandedOverStream::Handle& stream) override;
    void stop() override;
    void setPaused(bool paused) override;
    void setVolume(int volume) override;
    void setMute(bool mute) override;
    void setStretchToFit(bool stretch) override;
    void seek(double seconds) override;
    QWidget* createVideoSurface(QWidget* parent) override;

    Stage stage() const { return m_stage; }

Q_SIGNALS:
    // Each address handed to the core, the rollover forms included.
    void attemptStarted(const QUrl& url);

private:
    // Which form of the requested address is in flight.
    enum class Form { Direct, RtspAnyTransport, MmsOverHttp, MmsOverTcp, HandedOver };

    void enter(Stage next);
    void drainEvents();
    void handleEvent(const mpv_event& event);
    void loadForm();
    void attemptFailed(PlaybackFailure failure, const QString& detail, bool definite);
    void endReached(int reason, int error);
    void watchdogFired();
    void logWaitOver();
    void setFlag(const char* name, bool value);
    void abortLookup();
    void beginAttempt(const QUrl& url, Form form);
    void releaseHandover();
    void reportTitle(const char* raw);
    void loadRefused(quint64 load);
    void stopCore();
    bool ours(qint64 entryId) const { return entryId >= m_firstEntry && entryId <= m_lastEntry; }
    bool inFlight() const { return m_stage != Stage::Idle; }
    bool playedToTheEnd() const;

    std::shared_ptr<MpvCore> m_core;
    QPointer<QWidget> m_surface; // the video surface made for this engine, if any
    Settings m_settings;
    std::atomic<bool> m_drainQueued{false};

    Stage m_stage = Stage::Idle;
    QTimer m_watchdog; // the open's budget, every form of the address together
    QTimer m_logWait;  // the reason's log lines may come just after the failure
    int m_lookupId = -1;
    quint64 m_generation = 0; // bumped by every open and stop: late answers of older ones are dropped
    quint64 m_load = 0;       // bumped by every load handed to the core: its reply is matched by it

    // The attempt in flight.
    QUrl m_requested;
    Form m_form = Form::Direct;
    // The resolver's open answer for the address (Form::HandedOver) and the address the core
    // reads it under; both let go when the attempt ends.
    HandedOverStream::Handle m_handover;
    QByteArray m_handoverAddress;
    QDeadlineTimer m_openDeadline;
    QElapsedTimer m_formClock;
    // Entries of the core's playlist that belong to the attempt: the one loaded, or those it
    // expanded into when the address turned out to be a playlist the core reads itself.
    qint64 m_firstEntry = -1;
    qint64 m_lastEntry = -1;
    qint64 m_startedEntry = -1; // the entry the core last began to load, ours or not
    int m_endError = 0;
    bool m_endOfFile = false;
    double m_duration = 0;
    double m_position = 0;
    bool m_seekable = false;
    QStringList m_log;
};
