#include "PlaybackSession.h"

#include "UrlRules.h"

#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcSession, "lumivo.player", QtWarningMsg)

PlaybackSession::PlaybackSession(std::unique_ptr<PlaybackEngine> engine, QObject* parent)
    : PlaybackSession(std::move(engine), SessionClock::system(), parent)
{}

PlaybackSession::PlaybackSession(std::unique_ptr<PlaybackEngine> engine, SessionClock& clock, QObject* parent)
    : QObject(parent), m_engine(std::move(engine)), m_clock(clock)
{
    m_resolver = new PlaylistResolver(this);
    connect(m_resolver, &PlaylistResolver::finished, this, &PlaybackSession::resolverFinished);

    PlaybackEngine* e = m_engine.get();
    connect(e, &PlaybackEngine::connected, this, &PlaybackSession::engineConnected);
    connect(e, &PlaybackEngine::buffering, this, &PlaybackSession::engineBuffering);
    connect(e, &PlaybackEngine::playing, this, &PlaybackSession::enginePlaying);
    connect(e, &PlaybackEngine::pausedChanged, this, &PlaybackSession::enginePausedChanged);
    connect(e, &PlaybackEngine::frameRendered, this, &PlaybackSession::engineFrameRendered);
    connect(e, &PlaybackEngine::openFailed, this, &PlaybackSession::engineOpenFailed);
    connect(e, &PlaybackEngine::ended, this, &PlaybackSession::engineEnded);
    connect(e, &PlaybackEngine::titleChanged, this, [this](const QString& title) {
        if (engineSpeaksForUs())
            setStreamTitle(title);
    });

    m_openBudget = m_clock.alarm([this] { openBudgetSpent(); });
    m_reopenDelay = m_clock.alarm([this] {
        if (m_state == State::Dropped)
            enter(State::Reopening);
    });
}

PlaybackSession::~PlaybackSession()
{
    m_resolver->cancel();
    m_engine->stop();
}

void PlaybackSession::setResolverLimits(const PlaylistResolver::Limits& limits) { m_resolver->setLimits(limits); }

QString PlaybackSession::statusText() const
{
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
    const QString current = streamOpen(m_stage) ? title : QString();
    if (current == m_streamTitle)
        return;
    m_streamTitle = current;
    Q_EMIT streamTitleChanged(m_streamTitle);
}

bool PlaybackSession::active() const
{
    return m_state == State::Opening || m_state == State::Playing || m_state == State::Dropped
           || m_state == State::Reopening;
}

// The one place the state changes. Each alarm runs only in its own state; entering a state does
// what that state needs and shows its stage.
void PlaybackSession::enter(State next)
{
    m_state = next;
    if (next != State::Opening)
        m_openBudget->stop();
    if (next != State::Dropped)
        m_reopenDelay->stop();
    switch (next) {
    case State::Idle:
        show(PlaybackStage::Idle);
        break;
    case State::Opening:
        // A new URL or the next entry: announced even when the status already says connecting.
        m_openBudget->start(m_openBudgetMs);
        show(PlaybackStage::Connecting, 0, Announce::Always);
        break;
    case State::Playing:
        m_failure = PlaybackFailure::None; // what failed on the way no longer holds
        m_playingSince = m_clock.nowMs();
        show(m_paused ? PlaybackStage::Paused : PlaybackStage::Playing);
        break;
    case State::Dropped:
        show(PlaybackStage::Reconnecting);
        break;
    case State::Reopening:
        m_pictureShown = false;
        // The answer handed over with the first open is spent: the engine asks the server anew,
        // as for any reopened address.
        m_engine->open(m_currentStream);
        break;
    case State::Stopped:
        m_resolver->cancel();
        m_queue.clear();
        show(PlaybackStage::Stopped);
        break;
    case State::Failed:
        m_resolver->cancel();
        m_queue.clear();
        show(PlaybackStage::Failed);
        break;
    }
}

void PlaybackSession::show(PlaybackStage stage, int percent, Announce announce)
{
    const bool changed = announce == Announce::Always || stage != m_stage || percent != m_percent;
    m_stage = stage;
    m_percent = percent;
    if (!streamOpen(stage))
        setStreamTitle({});
    if (changed)
        Q_EMIT stageChanged(stage);
}

void PlaybackSession::resetAttempts()
{
    m_openBudget->stop();
    m_reopenDelay->stop();
    m_reconnects = 0;
    m_playingSince = m_droppedAt = -1;
    m_resolver->cancel();
    m_queue.clear();
    m_seen.clear();
    m_tried = 0;
    m_failure = PlaybackFailure::None;
    m_pictureShown = false;
    m_current = {};
    m_currentStream = QUrl();
}

void PlaybackSession::setURL(const QString& url)
{
    m_url = url;
    resetAttempts();
    if (url.trimmed().isEmpty()) {
        m_engine->stop();
        enter(State::Idle);
        return;
    }
    if (!m_autoStart)
        return;
    m_queue.push_back({QUrl::fromUserInput(url.trimmed()), ++m_entries});
    startOpening();
}

void PlaybackSession::startOpening()
{
    enter(State::Opening);
    tryNext();
}

void PlaybackSession::stop()
{
    m_engine->stop();
    if (m_paused) {
        m_paused = false;
        Q_EMIT pausedChanged(false);
    }
    m_engine->setPaused(false);
    enter(State::Stopped);
}

void PlaybackSession::togglePause()
{
    if (m_state == State::Stopped) {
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
        if (m_tried >= MaxAddressesTried) {
            giveUp(PlaybackFailure::TooManyAddresses);
            return;
        }
        const Candidate next = m_queue.takeFirst();
        if (urlrules::isHttp(next.url)) {
            // Only an address met again is a loop; many distinct ones are bounded by the cap.
            if (m_seen.contains(next.url)) {
                m_failure = PlaybackFailure::Loop;
                continue;
            }
            m_seen.insert(next.url);
            ++m_tried;
            m_current = next;
            m_resolver->resolve(next.url);
            return;
        }
        ++m_tried;
        openInEngine(next);
        return;
    }
    m_engine->stop();
    fail(m_failure == PlaybackFailure::None ? PlaybackFailure::Other : m_failure);
}

// Ends the walk through the candidates with the last real failure met, if any.
void PlaybackSession::giveUp(PlaybackFailure fallback)
{
    m_engine->stop();
    const bool real = m_failure != PlaybackFailure::None && m_failure != PlaybackFailure::Loop;
    fail(real ? m_failure : fallback);
}

void PlaybackSession::openBudgetSpent()
{
    if (m_state == State::Opening)
        giveUp(PlaybackFailure::TimedOut);
}

void PlaybackSession::resolverFinished(const PlaylistResolver::Outcome& outcome)
{
    if (m_state != State::Opening)
        return;
    switch (outcome.type) {
    case PlaylistResolver::Outcome::Type::Stream:
        openInEngine({outcome.url, m_current.entry}, outcome.stream);
        return;
    case PlaylistResolver::Outcome::Type::Playlist: {
        // The playlist's streams go first, in order, before anything queued after the playlist;
        // tryNext skips (and reports as a loop) any playlist already fetched.
        QList<Candidate> found;
        const QList<QList<QUrl>> entries =
            outcome.entries.isEmpty() ? QList<QList<QUrl>>{outcome.candidates} : outcome.entries;
        for (const QList<QUrl>& entry : entries) {
            ++m_entries;
            for (const QUrl& url : entry)
                found.append({url, m_entries});
        }
        m_queue = found + m_queue;
        tryNext();
        return;
    }
    case PlaylistResolver::Outcome::Type::Failed:
        qCDebug(lcSession) << "playlist failed:" << outcome.url << int(outcome.failure) << outcome.detail;
        m_failure = outcome.failure;
        tryNext();
        return;
    }
}

void PlaybackSession::openInEngine(const Candidate& candidate, const HandedOverStream::Handle& stream)
{
    m_current = candidate;
    m_currentStream = candidate.url;
    show(PlaybackStage::Connecting);
    if (stream)
        m_engine->openHandedOver(candidate.url, stream);
    else
        m_engine->open(candidate.url);
}

void PlaybackSession::engineConnected()
{
    if (!engineSpeaksForUs())
        return;
    if (m_state == State::Opening || m_state == State::Reopening)
        show(PlaybackStage::Buffering, 0);
}

void PlaybackSession::engineBuffering(int percent)
{
    if (!engineSpeaksForUs())
        return;
    // A paused stream keeps saying so while the engine fills its cache.
    if (m_state == State::Opening || m_state == State::Reopening
        || (m_state == State::Playing && m_stage != PlaybackStage::Paused))
        show(PlaybackStage::Buffering, percent);
}

void PlaybackSession::enginePlaying()
{
    if (!engineSpeaksForUs())
        return;
    if (m_state == State::Opening || m_state == State::Reopening)
        enter(State::Playing);
    else if (m_state == State::Playing) // after a stall
        show(m_paused ? PlaybackStage::Paused : PlaybackStage::Playing);
}

void PlaybackSession::enginePausedChanged(bool paused)
{
    const bool changed = paused != m_paused;
    m_paused = paused;
    if (m_stage == PlaybackStage::Playing || m_stage == PlaybackStage::Paused)
        show(paused ? PlaybackStage::Paused : PlaybackStage::Playing);
    if (changed)
        Q_EMIT pausedChanged(paused);
}

void PlaybackSession::engineFrameRendered()
{
    if (!m_pictureShown && active() && engineSpeaksForUs()) {
        m_pictureShown = true;
        Q_EMIT firstFrame();
    }
}

void PlaybackSession::engineOpenFailed(PlaybackFailure failure, const QString& detail)
{
    if (!engineSpeaksForUs())
        return;
    qCDebug(lcSession) << "open failed:" << m_currentStream << int(failure) << detail;
    if (m_state == State::Reopening) {
        // The stream was playing: that it dropped is the news, whatever the reopen met.
        scheduleReconnect(PlaybackFailure::Interrupted);
        return;
    }
    if (m_state == State::Playing) {
        // Not what an engine says of a stream that played; taken as its end, never ignored.
        fail(failure);
        return;
    }
    if (m_state != State::Opening)
        return;
    m_failure = failure;
    tryNext();
}

// After an entry played to its end, whether a later entry of the playlist waits; the finished
// entry's other addresses are alternatives of what already played and are dropped.
bool PlaybackSession::nextEntryQueued()
{
    while (!m_queue.isEmpty() && m_queue.first().entry == m_current.entry)
        m_queue.removeFirst();
    return !m_queue.isEmpty();
}

void PlaybackSession::engineEnded(PlaybackFailure failure)
{
    if (!engineSpeaksForUs())
        return;
    if (m_state != State::Playing)
        return;
    if (failure == PlaybackFailure::None) {
        if (nextEntryQueued()) {
            m_tried = 0; // the entry played: the cap counts the next one's addresses afresh
            m_failure = PlaybackFailure::None;
            startOpening();
            return;
        }
        enter(State::Stopped);
        return;
    }
    if (m_playingSince >= 0 && m_clock.nowMs() - m_playingSince >= m_policy.stableRunMs) {
        m_reconnects = 0;
        m_droppedAt = -1;
    }
    m_playingSince = -1;
    if (failure != PlaybackFailure::Interrupted || !m_currentStream.isValid()) {
        fail(failure);
        return;
    }
    scheduleReconnect(failure);
}

void PlaybackSession::scheduleReconnect(PlaybackFailure failure)
{
    const qint64 now = m_clock.nowMs();
    if (m_droppedAt < 0)
        m_droppedAt = now;
    const int delay =
        m_policy.delaysMs.isEmpty() ? -1 : m_policy.delaysMs.value(m_reconnects, m_policy.delaysMs.last());
    if (delay < 0 || now - m_droppedAt + delay > m_policy.budgetMs) {
        m_droppedAt = -1;
        fail(failure);
        return;
    }
    ++m_reconnects;
    enter(State::Dropped);
    m_reopenDelay->start(delay);
}

void PlaybackSession::fail(PlaybackFailure failure)
{
    m_failure = failure;
    enter(State::Failed);
}
