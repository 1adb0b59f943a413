/*
 * Runs one player's open for a user-entered address and tracks its stage for the interface.
 * Candidates wait in a queue: http and https ones go to the playlist resolver, which answers
 * through resolverFinished, and any other address goes straight to the engine. The engine's
 * signals move the stage, and stageChanged reports each change. One open budget bounds the whole
 * walk through the candidates. Once a stream has played and then drops, it is reopened after the
 * policy's delays, within a total budget. The last real failure met is the one reported.
 */
#include "PlaybackSession.h"

#include <QLoggingCategory>

// Its default level is warning, so the qCDebug lines below stay silent unless the category is
// enabled.
Q_LOGGING_CATEGORY(lcSession, "lumivo.player", QtWarningMsg)

PlaybackEngine::~PlaybackEngine() = default;

namespace {

bool isHttp(const QUrl& url)
{
    const QString s = url.scheme().toLower();
    return s == u"http" || s == u"https";
}

} // namespace

PlaybackSession::PlaybackSession(std::unique_ptr<PlaybackEngine> engine, QObject* parent)
    : QObject(parent), m_engine(std::move(engine))
{
    m_resolver = new PlaylistResolver(this);
    connect(m_resolver, &PlaylistResolver::finished, this, &PlaybackSession::resolverFinished);

    PlaybackEngine* e = m_engine.get();
    // The engine's connected signal moves the stage to Buffering at 0 percent.
    connect(e, &PlaybackEngine::connected, this, [this] { setStage(PlaybackStage::Buffering, 0); });
    connect(e, &PlaybackEngine::buffering, this, &PlaybackSession::engineBuffering);
    connect(e, &PlaybackEngine::playing, this, &PlaybackSession::enginePlaying);
    connect(e, &PlaybackEngine::pausedChanged, this, &PlaybackSession::enginePausedChanged);
    connect(e, &PlaybackEngine::frameRendered, this, &PlaybackSession::engineFrameRendered);
    connect(e, &PlaybackEngine::openFailed, this, &PlaybackSession::engineOpenFailed);
    connect(e, &PlaybackEngine::ended, this, &PlaybackSession::engineEnded);
    connect(e, &PlaybackEngine::titleChanged, this, &PlaybackSession::setStreamTitle);

    m_openBudget.setSingleShot(true);
    m_openBudget.setInterval(DefaultOpenBudgetMs);
    connect(&m_openBudget, &QTimer::timeout, this, &PlaybackSession::openBudgetSpent);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &PlaybackSession::reconnect);
}

// The resolver and the engine are both stopped, so neither keeps working for a session that is
// gone.
PlaybackSession::~PlaybackSession()
{
    m_resolver->cancel();
    m_engine->stop();
}

void PlaybackSession::setResolverLimits(const PlaylistResolver::Limits& limits) { m_resolver->setLimits(limits); }

QString PlaybackSession::statusText() const
{
    // The stream title is added only while Playing; every other stage shows its own text, with the
    // percent and the failure.
    if (m_stage == PlaybackStage::Playing && !m_streamTitle.isEmpty())
        return playbackStatusText(m_stage) + QStringLiteral("：") + m_streamTitle;
    return playbackStatusText(m_stage, m_percent, m_failure);
}

namespace {

// Stages in which a stream is open and what it names is current.
bool streamOpen(PlaybackStage stage)
{
    return stage == PlaybackStage::Buffering || stage == PlaybackStage::Playing || stage == PlaybackStage::Paused;
}

} // namespace

void PlaybackSession::setStreamTitle(const QString& title)
{
    // Outside Buffering, Playing and Paused the title is forced empty, so a title that arrives
    // late after Failed clears the field instead of showing it. Nothing is emitted when the value
    // is unchanged.
    const QString current = streamOpen(m_stage) ? title : QString();
    if (current == m_streamTitle)
        return;
    m_streamTitle = current;
    Q_EMIT streamTitleChanged(m_streamTitle);
}

bool PlaybackSession::active() const
{
    // Idle, Stopped and Failed count as inactive.
    switch (m_stage) {
    case PlaybackStage::Playing:
    case PlaybackStage::Paused:
    case PlaybackStage::Buffering:
    case PlaybackStage::Connecting:
    case PlaybackStage::Reconnecting:
        return true;
    default:
        return false;
    }
}

// Clears everything that belongs to one address, including the failure, so a new walk does not
// inherit the old one's reason or loop memory.
void PlaybackSession::resetAttempts()
{
    m_reconnectTimer.stop();
    m_reconnects = 0;
    m_reconnecting = false;
    m_playingSince.invalidate();
    m_droppedSince.invalidate();
    m_resolver->cancel();
    m_queue.clear();
    m_seen.clear();
    m_tried = 0;
    m_openBudget.stop();
    m_played = false;
    m_failure = PlaybackFailure::None;
    m_frameSeen = false;
    m_currentStream = QUrl();
}

void PlaybackSession::setURL(const QString& url)
{
    m_url = url;
    resetAttempts();
    if (url.trimmed().isEmpty()) {
        m_engine->stop();
        setStage(PlaybackStage::Idle);
        return;
    }
    // With auto-start off, the address is only stored.
    if (!m_autoStart)
        return;
    m_queue.push_back(QUrl::fromUserInput(url.trimmed()));
    // Setting the stage directly makes the following setStage see a change and emit, even when it
    // was already Connecting.
    m_stage = PlaybackStage::Idle; // every write starts afresh, also while connecting
    setStage(PlaybackStage::Connecting);
    m_openBudget.start();
    tryNext();
}

void PlaybackSession::stop()
{
    m_reconnectTimer.stop();
    m_openBudget.stop();
    m_reconnecting = false;
    m_resolver->cancel();
    m_queue.clear();
    m_engine->stop();
    if (m_paused) {
        m_paused = false;
        Q_EMIT pausedChanged(false);
    }
    m_engine->setPaused(false);
    setStage(PlaybackStage::Stopped);
}

void PlaybackSession::togglePause()
{
    if (m_stage == PlaybackStage::Stopped) {
        // From Stopped, a toggle opens the address again instead of unpausing.
        setURL(m_url); // live streams restart from now
        return;
    }
    m_paused = !m_paused;
    m_engine->setPaused(m_paused);
    Q_EMIT pausedChanged(m_paused);
}

void PlaybackSession::tryNext()
{
    while (!m_queue.isEmpty()) {
        // The cap is checked before each candidate is taken, so the candidate after
        // MaxAddressesTried ends the walk as TooManyAddresses.
        if (m_tried >= MaxAddressesTried) {
            giveUp(PlaybackFailure::TooManyAddresses);
            return;
        }
        const QUrl next = m_queue.takeFirst();
        if (isHttp(next)) {
            // Only an address met again is a loop; many distinct ones are bounded by the cap.
            if (m_seen.contains(next)) {
                // The loop is recorded, but the walk goes on. If the queue then runs dry, Loop is
                // the failure reported.
                m_failure = PlaybackFailure::Loop;
                continue;
            }
            m_seen.insert(next);
            ++m_tried;
            m_resolver->resolve(next);
            return;
        }
        ++m_tried;
        openInEngine(next);
        return;
    }
    // The queue is empty: the session fails with the last failure recorded, or Other when none
    // was.
    m_engine->stop();
    fail(m_failure == PlaybackFailure::None ? PlaybackFailure::Other : m_failure);
}

// Ends the walk through the candidates with the last real failure met, if any.
void PlaybackSession::giveUp(PlaybackFailure fallback)
{
    m_openBudget.stop();
    m_resolver->cancel();
    m_queue.clear();
    m_engine->stop();
    // A loop is not counted as a real reason. For example, a loop followed by the cap reports
    // TooManyAddresses.
    const bool real = m_failure != PlaybackFailure::None && m_failure != PlaybackFailure::Loop;
    fail(real ? m_failure : fallback);
}

void PlaybackSession::openBudgetSpent()
{
    // The budget is ignored once something has played, while a reconnect is running, and outside
    // Connecting and Buffering.
    if (m_played || m_reconnecting || (m_stage != PlaybackStage::Connecting && m_stage != PlaybackStage::Buffering))
        return;
    giveUp(PlaybackFailure::TimedOut);
}

void PlaybackSession::resolverFinished(const PlaylistResolver::Outcome& outcome)
{
    switch (outcome.type) {
    case PlaylistResolver::Outcome::Type::Stream:
        // The address was already counted when it went to the resolver, so m_tried does not change
        // here.
        openInEngine(outcome.url);
        return;
    case PlaylistResolver::Outcome::Type::Playlist:
        // The playlist's streams go first, in order, before anything queued after the playlist;
        // tryNext skips (and reports as a loop) any playlist already fetched.
        m_queue = outcome.candidates + m_queue;
        tryNext();
        return;
    case PlaylistResolver::Outcome::Type::Failed:
        qCDebug(lcSession) << "playlist failed:" << outcome.url << int(outcome.failure) << outcome.detail;
        // The playlist's failure is kept as the reason, and the walk moves on to the next
        // candidate.
        m_failure = outcome.failure;
        tryNext();
        return;
    }
}

void PlaybackSession::openInEngine(const QUrl& url)
{
    m_currentStream = url;
    if (m_stage != PlaybackStage::Connecting)
        setStage(PlaybackStage::Connecting);
    m_engine->open(url);
}

void PlaybackSession::engineBuffering(int percent)
{
    // Late buffering reports in Idle, Stopped, Failed or Paused leave the stage alone.
    if (m_stage == PlaybackStage::Connecting || m_stage == PlaybackStage::Buffering || m_stage == PlaybackStage::Playing
        || m_stage == PlaybackStage::Reconnecting)
        setStage(PlaybackStage::Buffering, percent);
}

void PlaybackSession::enginePlaying()
{
    m_played = true;
    m_openBudget.stop();
    m_reconnecting = false;
    // engineEnded uses this clock to tell whether the run lasted long enough to reset the
    // reconnect count.
    m_playingSince.start();
    setStage(m_paused ? PlaybackStage::Paused : PlaybackStage::Playing);
}

void PlaybackSession::enginePausedChanged(bool paused)
{
    // The signal fires only when the engine disagrees with the session, so an echo of
    // togglePause's own change is not emitted twice.
    const bool changed = paused != m_paused;
    m_paused = paused;
    if (m_stage == PlaybackStage::Playing || m_stage == PlaybackStage::Paused)
        setStage(paused ? PlaybackStage::Paused : PlaybackStage::Playing);
    if (changed)
        Q_EMIT pausedChanged(paused);
}

void PlaybackSession::engineFrameRendered()
{
    // firstFrame fires once per attempt; resetAttempts and reconnect clear the flag.
    if (!m_frameSeen && m_stage != PlaybackStage::Idle && m_stage != PlaybackStage::Stopped) {
        m_frameSeen = true;
        Q_EMIT firstFrame();
    }
}

void PlaybackSession::engineOpenFailed(PlaybackFailure failure, const QString& detail)
{
    qCDebug(lcSession) << "open failed:" << m_currentStream << int(failure) << detail;
    if (m_reconnecting) {
        // The stream was playing: that it dropped is the news, whatever the reopen met.
        scheduleReconnect(PlaybackFailure::Interrupted);
        return;
    }
    // The engine's reason replaces any earlier one, and the next candidate is tried.
    m_failure = failure;
    tryNext();
}

void PlaybackSession::engineEnded(PlaybackFailure failure)
{
    // A clean end is a stop, not a failure.
    if (failure == PlaybackFailure::None) {
        setStage(PlaybackStage::Stopped);
        return;
    }
    // A run of at least stableRunMs starts the count afresh, so the next drop waits only the first
    // delay again.
    if (m_playingSince.isValid() && m_playingSince.elapsed() >= m_policy.stableRunMs) {
        m_reconnects = 0;
        m_droppedSince.invalidate();
    }
    m_playingSince.invalidate();
    // Only an Interrupted drop with a known stream is reopened; any other reason is final.
    if (failure != PlaybackFailure::Interrupted || !m_currentStream.isValid()) {
        fail(failure);
        return;
    }
    scheduleReconnect(failure);
}

void PlaybackSession::scheduleReconnect(PlaybackFailure failure)
{
    if (!m_droppedSince.isValid())
        m_droppedSince.start();
    // The delay is taken by reconnect count, and counts past the end of the list reuse its last
    // entry; an empty list gives -1, which means no reconnect. For example, with delays 1000, 2000
    // and 5000, the fourth try waits 5000 ms. After 28 s down with a 30 s budget, 28 + 5 > 30, so
    // the session fails.
    const int delay = m_policy.delaysMs.isEmpty()
                          ? -1
                          : m_policy.delaysMs.value(m_reconnects, m_policy.delaysMs.last());
    if (delay < 0 || m_droppedSince.elapsed() + delay > m_policy.budgetMs) {
        m_reconnecting = false;
        m_droppedSince.invalidate();
        fail(failure);
        return;
    }
    ++m_reconnects;
    m_reconnecting = true;
    setStage(PlaybackStage::Reconnecting);
    // reconnect reopens the same stream when the timer fires; the engine's playing signal then
    // clears m_reconnecting.
    m_reconnectTimer.start(delay);
}

void PlaybackSession::reconnect()
{
    m_frameSeen = false;
    m_engine->open(m_currentStream);
}

void PlaybackSession::fail(PlaybackFailure failure)
{
    m_openBudget.stop();
    m_failure = failure;
    setStage(PlaybackStage::Failed);
}

void PlaybackSession::setStage(PlaybackStage stage, int percent)
{
    // A change in percent alone also emits, so buffering progress reaches listeners while the
    // stage stays Buffering.
    const bool changed = stage != m_stage || percent != m_percent;
    m_stage = stage;
    m_percent = percent;
    // Any stage without an open stream clears the title.
    if (!streamOpen(stage))
        setStreamTitle({});
    if (changed)
        Q_EMIT stageChanged(stage);
}
