#include "MpvEngine.h"

#include "GlVideoSurface.h"
#include "MpvFailure.h"
#include "MpvHandover.h"
#include "MpvNames.h"
#include "RenderPath.h"
#include "SoftwareVideoSurface.h"
#include "StreamTitle.h"

#include <mpv/client.h>

#include <QHostAddress>
#include <QHostInfo>
#include <QMetaObject>

#include <cstring>

namespace {

bool isMms(const QUrl& url) { return url.scheme().compare(u"mms", Qt::CaseInsensitive) == 0; }

// The log lines kept per attempt: enough for the reason, bounded against a chatty source.
constexpr int MaxLogLines = 40;

bool isRtsp(const QUrl& url) { return url.scheme().compare(u"rtsp", Qt::CaseInsensitive) == 0; }

// The server's answer to the transport asked for: "461 Unsupported transport".
bool transportRefused(const QStringList& log)
{
    for (const QString& line : log)
        if (line.contains(QLatin1String("SETUP failed: 461")))
            return true;
    return false;
}

} // namespace

MpvEngine::MpvEngine(QObject* parent) : MpvEngine(Settings{}, parent) {}

MpvEngine::MpvEngine(const Settings& settings, QObject* parent)
    : PlaybackEngine(parent), m_core(MpvCore::create(settings.core)), m_settings(settings)
{
    m_watchdog.setSingleShot(true);
    connect(&m_watchdog, &QTimer::timeout, this, &MpvEngine::watchdogFired);
    m_logWait.setSingleShot(true);
    m_logWait.setInterval(timeouts::EngineLogWait);
    connect(&m_logWait, &QTimer::timeout, this, &MpvEngine::logWaitOver);

    mpv_handle* h = m_core->handle();
    mpvhandover::registerProtocol(h);
    mpv_observe_property(h, mpvnames::ObsPause, mpvnames::Pause, MPV_FORMAT_FLAG);
    mpv_observe_property(h, mpvnames::ObsPausedForCache, mpvnames::PausedForCache, MPV_FORMAT_FLAG);
    mpv_observe_property(h, mpvnames::ObsBufferingState, mpvnames::CacheBufferingState, MPV_FORMAT_INT64);
    mpv_observe_property(h, mpvnames::ObsTimePos, mpvnames::TimePos, MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, mpvnames::ObsDuration, mpvnames::Duration, MPV_FORMAT_DOUBLE);
    mpv_observe_property(h, mpvnames::ObsSeekable, mpvnames::Seekable, MPV_FORMAT_FLAG);
    mpv_observe_property(h, mpvnames::ObsVoConfigured, mpvnames::VoConfigured, MPV_FORMAT_FLAG);
    mpv_observe_property(h, mpvnames::ObsIcyTitle, mpvnames::IcyTitle, MPV_FORMAT_STRING);
    // Called on an engine thread: only queue one drain on the GUI thread.
    mpv_set_wakeup_callback(
        h,
        [](void* ctx) {
            auto* engine = static_cast<MpvEngine*>(ctx);
            if (!engine->m_drainQueued.exchange(true))
                QMetaObject::invokeMethod(engine, &MpvEngine::drainEvents, Qt::QueuedConnection);
        },
        this);
}

MpvEngine::~MpvEngine()
{
    // The core may outlive us inside a video surface: it must never call back into this object.
    mpv_set_wakeup_callback(m_core->handle(), nullptr, nullptr);
    mpv_command_string(m_core->handle(), mpvnames::Stop);
    releaseHandover();
}

QWidget* MpvEngine::createVideoSurface(QWidget* parent)
{
    VideoSurface* surface = nullptr;
    QWidget* widget = nullptr;
    if (chosenRenderPath() == RenderPath::OpenGL) {
        auto* gl = new GlVideoSurface(m_core, parent);
        surface = gl;
        widget = gl;
    } else {
        auto* sw = new SoftwareVideoSurface(m_core, parent);
        surface = sw;
        widget = sw;
    }
    m_surface = widget;
    // Only pictures of the stream in flight count: right after a switch the surface may still
    // draw what the previous one left.
    connect(surface->notifier(), &VideoSurfaceNotifier::frameRendered, this, [this] {
        if (m_stage == Stage::Loaded || m_stage == Stage::Playing || m_stage == Stage::Stalled)
            Q_EMIT frameRendered();
    });
    return widget;
}

// The one place the stage changes; what a stage needs on entry happens here.
void MpvEngine::enter(Stage next)
{
    const Stage was = std::exchange(m_stage, next);
    switch (next) {
    case Stage::Idle:
        m_watchdog.stop();
        m_logWait.stop();
        m_firstEntry = m_lastEntry = -1;
        releaseHandover();
        break;
    case Stage::LookingUp:
        // Whatever plays now is over: none of its reports may pass for the new stream's.
        m_firstEntry = m_lastEntry = -1;
        stopCore();
        break;
    case Stage::Opening:
        m_logWait.stop();
        break;
    case Stage::Loaded:
        Q_EMIT connected();
        Q_EMIT buffering(0);
        break;
    case Stage::Playing:
        if (was == Stage::Loaded) {
            m_watchdog.stop();
            mpv_request_log_messages(m_core->handle(), mpvnames::LogWarnings);
        }
        Q_EMIT playing();
        break;
    case Stage::Stalled:
        break;
    case Stage::Failing:
        m_watchdog.stop();
        m_logWait.start();
        break;
    }
}

void MpvEngine::beginAttempt(const QUrl& url, Form form)
{
    abortLookup();
    ++m_generation;
    releaseHandover(); // an earlier answer, if any, is over
    m_requested = url;
    m_form = form;
    // One budget for the whole open, the mms rollover included; the first mms form gets half.
    m_openDeadline.setRemainingTime(m_settings.openTimeoutMs);
    const auto watchdog = std::chrono::milliseconds(m_settings.openTimeoutMs);
    m_watchdog.start(m_form == Form::MmsOverHttp ? timeouts::mmsFirstFormWatchdog(watchdog) : watchdog);
}

void MpvEngine::releaseHandover()
{
    mpvhandover::withdraw(std::exchange(m_handoverAddress, {}));
    m_handover.reset(); // closes the connection; a reader still reading gets an error, never a freed object
}

// The answer is already connected: no name to look up, no connection to make. Everything after
// the load is as for an address the core opens itself (watchdog, failure reasons, liveness).
// Liveness in particular: the core cannot seek in a handed-over answer, and it is only handed
// over when it has no length, which the core could not seek in over http either, so its end
// reads as a drop and is reopened, as it would be on the core's own request. The reopen is the
// session's, with a fresh request by the core.
void MpvEngine::openHandedOver(const QUrl& url, const HandedOverStream::Handle& stream)
{
    if (!stream) {
        open(url);
        return;
    }
    beginAttempt(url, Form::HandedOver);
    m_handover = stream;
    // Whatever plays now is over (as on LookingUp): none of its reports may pass for this one's.
    m_firstEntry = m_lastEntry = -1;
    enter(Stage::Opening);
    loadForm();
}

void MpvEngine::open(const QUrl& url)
{
    beginAttempt(url, isMms(url) ? Form::MmsOverHttp : Form::Direct);
    // The core looks names up on its own thread and cannot give up on one that never answers: a
    // later load would wait behind it. Names are looked up here first, where an answer nobody
    // waits for any more costs nothing.
    const QString host = url.host();
    if (host.isEmpty() || !QHostAddress(host).isNull()) {
        enter(Stage::Opening);
        loadForm();
        return;
    }
    enter(Stage::LookingUp);
    const quint64 generation = m_generation;
    m_lookupId = QHostInfo::lookupHost(host, this, [this, generation](const QHostInfo& info) {
        m_lookupId = -1;
        if (generation != m_generation || m_stage != Stage::LookingUp)
            return;
        if (info.error() != QHostInfo::NoError || info.addresses().isEmpty()) {
            // Another form of the address would not resolve either.
            attemptFailed(PlaybackFailure::HostNotFound, info.errorString(), true);
            return;
        }
        enter(Stage::Opening);
        loadForm();
    });
}

void MpvEngine::abortLookup()
{
    if (m_lookupId >= 0)
        QHostInfo::abortHostLookup(std::exchange(m_lookupId, -1));
}

// Hands the current form of the requested address to the core.
void MpvEngine::loadForm()
{
    QUrl url = m_requested;
    if (m_form == Form::MmsOverTcp)
        url.setScheme(QStringLiteral("mmst"));
    Q_EMIT attemptStarted(url);
    m_formClock.start();
    m_duration = m_position = 0;
    m_seekable = false;
    m_endError = 0;
    m_endOfFile = false;
    m_log.clear();
    mpv_request_log_messages(m_core->handle(), mpvnames::LogVerbose);

    QByteArray target = url.toString(QUrl::FullyEncoded).toUtf8();
    QByteArray options;
    if (m_form == Form::RtspAnyTransport) {
        // The transport the server refused is left to the demuxer's own choice (UDP, then TCP).
        options = QByteArray(mpvnames::RtspTransport) + '=' + mpvnames::RtspTransportAuto;
    } else if (m_form == Form::HandedOver) {
        mpvhandover::withdraw(std::exchange(m_handoverAddress, {}));
        m_handoverAddress = target = mpvhandover::offer(m_handover->buffer());
        // The core takes a stream of ours for a local file and would read it without its cache;
        // it is a network stream, so it gets the cache (and the readahead) an http address gets.
        options = QByteArray(mpvnames::Cache) + "=yes";
    }
    const char* args[] = {mpvnames::LoadFile, target.constData(), mpvnames::Replace,
                          options.isEmpty() ? nullptr : options.constData(), nullptr};
    m_firstEntry = m_lastEntry = -1;
    // Sent without waiting for the core, which may itself be waiting for this thread to render a
    // picture. The reply names the new playlist entry (events of any other entry are stale until
    // then) or says the address was refused; either comes from the event loop, never inside open().
    const quint64 load = ++m_load;
    if (mpv_command_async(m_core->handle(), load, args) < 0)
        QMetaObject::invokeMethod(
            this, [this, load] { loadRefused(load); }, Qt::QueuedConnection);
}

// Asked without waiting, for the reason loads are: while the core opens a stream it may be waiting
// for this thread to render, and anything asked of it that waits for its answer stalls both.
void MpvEngine::stopCore()
{
    const char* args[] = {mpvnames::Stop, nullptr};
    mpv_command_async(m_core->handle(), 0, args);
}

void MpvEngine::loadRefused(quint64 load)
{
    if (load == m_load && m_stage == Stage::Opening)
        attemptFailed(PlaybackFailure::Other, QStringLiteral("the engine refused the address"), true);
}

void MpvEngine::stop()
{
    abortLookup();
    ++m_generation;
    enter(Stage::Idle);
    stopCore();
}

void MpvEngine::setFlag(const char* name, bool value)
{
    int flag = value ? 1 : 0;
    mpv_set_property_async(m_core->handle(), 0, name, MPV_FORMAT_FLAG, &flag);
}

void MpvEngine::setPaused(bool paused) { setFlag(mpvnames::Pause, paused); }
void MpvEngine::setMute(bool mute) { setFlag(mpvnames::Mute, mute); }
void MpvEngine::setStretchToFit(bool stretch)
{
    // Scaled to the rectangle or shown at its own size, a picture keeps its shape (the stream's
    // display aspect, its sample aspect included); black bars fill the rest of the rectangle.
    setFlag(mpvnames::KeepAspect, true);
    const char* unscaled = stretch ? "no" : "downscale-big";
    mpv_set_property_async(m_core->handle(), 0, mpvnames::VideoUnscaled, MPV_FORMAT_STRING, &unscaled);
}

void MpvEngine::seek(double seconds)
{
    const QByteArray target = QByteArray::number(qMax(0.0, seconds), 'f', 3);
    const char* args[] = {mpvnames::Seek, target.constData(), mpvnames::Absolute, nullptr};
    mpv_command_async(m_core->handle(), 0, args);
}

void MpvEngine::setVolume(int volume)
{
    double v = qBound(0, volume, 100);
    mpv_set_property_async(m_core->handle(), 0, mpvnames::Volume, MPV_FORMAT_DOUBLE, &v);
}

void MpvEngine::drainEvents()
{
    m_drainQueued = false;
    while (true) {
        const mpv_event* event = mpv_wait_event(m_core->handle(), 0);
        if (event->event_id == MPV_EVENT_NONE)
            break;
        handleEvent(*event);
    }
}

void MpvEngine::handleEvent(const mpv_event& event)
{
    switch (event.event_id) {
    case MPV_EVENT_LOG_MESSAGE: {
        const auto* msg = static_cast<const mpv_event_log_message*>(event.data);
        // Said once per load when no output could be opened; the sound stays off either way, so
        // the rest of the process skips the probing.
        if (std::strstr(msg->text, "Could not open/initialize audio device") && !MpvCore::audioDeviceMissing()) {
            MpvCore::noAudioDeviceFound();
            // Without waiting: the core is in the middle of an open (see stopCore).
            const char* none = "null";
            mpv_set_property_async(m_core->handle(), 0, mpvnames::AudioOutput, MPV_FORMAT_STRING, &none);
        }
        // The core's video output gave up waiting for this thread to draw a picture (it waits
        // 200 ms): this thread was held up, by the core itself when it was asked something and
        // waited for. Said, so such a stall is seen.
        if (std::strstr(msg->text, "not being called or stuck"))
            qWarning("lumivo: the playback engine waited for its picture to be drawn");
        if (inFlight()) {
            m_log << QString::fromUtf8(msg->prefix) + QStringLiteral(": ") + QString::fromUtf8(msg->text).trimmed();
            if (m_log.size() > MaxLogLines)
                m_log.removeFirst();
        }
        break;
    }
    case MPV_EVENT_START_FILE:
        m_startedEntry = static_cast<const mpv_event_start_file*>(event.data)->playlist_entry_id;
        break;
    case MPV_EVENT_FILE_LOADED:
        if (m_stage == Stage::Opening && ours(m_startedEntry)) {
            enter(Stage::Loaded);
            // A title the stream named before it counted as loaded was not reported then. Asked
            // without waiting: the core is about to set up the picture, which waits for this
            // thread to render, so a call that waits for the core here would stall both.
            mpv_get_property_async(m_core->handle(), m_generation, mpvnames::IcyTitle, MPV_FORMAT_STRING);
        }
        break;
    case MPV_EVENT_COMMAND_REPLY: {
        if (event.reply_userdata != m_load || m_stage != Stage::Opening)
            break; // an earlier load, or a command that is not a load
        const mpv_node& result = static_cast<const mpv_event_command*>(event.data)->result;
        if (event.error < 0 || result.format != MPV_FORMAT_NODE_MAP) {
            loadRefused(m_load);
            break;
        }
        for (int i = 0; i < result.u.list->num; ++i)
            if (qstrcmp(result.u.list->keys[i], "playlist_entry_id") == 0
                && result.u.list->values[i].format == MPV_FORMAT_INT64)
                m_firstEntry = m_lastEntry = result.u.list->values[i].u.int64;
        break;
    }
    case MPV_EVENT_GET_PROPERTY_REPLY: {
        const auto* prop = static_cast<const mpv_event_property*>(event.data);
        if (event.error >= 0 && event.reply_userdata == m_generation && prop->format == MPV_FORMAT_STRING && prop->data)
            reportTitle(*static_cast<char**>(prop->data));
        break;
    }
    case MPV_EVENT_PLAYBACK_RESTART:
        if (m_stage == Stage::Loaded)
            enter(Stage::Playing);
        break;
    case MPV_EVENT_END_FILE: {
        const auto* end = static_cast<const mpv_event_end_file*>(event.data);
        if (!inFlight() || !ours(end->playlist_entry_id))
            break; // an earlier stream, already replaced or stopped
        if (end->reason == MPV_END_FILE_REASON_REDIRECT && end->playlist_insert_num_entries > 0) {
            // The address was a playlist the core read itself: its entries are this attempt now.
            m_firstEntry = end->playlist_insert_id;
            m_lastEntry = end->playlist_insert_id + end->playlist_insert_num_entries - 1;
            break;
        }
        if (end->reason != MPV_END_FILE_REASON_ERROR && end->reason != MPV_END_FILE_REASON_EOF)
            break;
        if (end->playlist_entry_id < m_lastEntry && (m_stage == Stage::Opening || m_stage == Stage::Loaded)) {
            // An entry of an expanded playlist failed: the core goes on to the next one itself.
            enter(Stage::Opening);
            break;
        }
        endReached(end->reason, end->error);
        break;
    }
    case MPV_EVENT_PROPERTY_CHANGE: {
        const auto* prop = static_cast<const mpv_event_property*>(event.data);
        if (prop->format == MPV_FORMAT_NONE || !prop->data)
            break;
        const bool playing = m_stage == Stage::Playing || m_stage == Stage::Stalled;
        switch (event.reply_userdata) {
        case mpvnames::ObsDuration:
            m_duration = *static_cast<double*>(prop->data);
            break;
        case mpvnames::ObsSeekable:
            m_seekable = *static_cast<int*>(prop->data) != 0;
            break;
        case mpvnames::ObsTimePos:
            if (playing) {
                m_position = *static_cast<double*>(prop->data);
                Q_EMIT positionChanged(m_position, m_duration);
            }
            break;
        case mpvnames::ObsIcyTitle:
            reportTitle(*static_cast<char**>(prop->data));
            break;
        case mpvnames::ObsVoConfigured:
            // The video output went away (a stream without pictures, a stop, a failure): the
            // surface would otherwise keep the last picture it drew.
            if (*static_cast<int*>(prop->data) == 0)
                if (auto* surface = dynamic_cast<VideoSurface*>(m_surface.data()))
                    surface->clearPicture();
            break;
        case mpvnames::ObsPause:
            Q_EMIT pausedChanged(*static_cast<int*>(prop->data) != 0);
            break;
        case mpvnames::ObsBufferingState:
            if (m_stage == Stage::Loaded || m_stage == Stage::Stalled)
                Q_EMIT buffering(int(*static_cast<int64_t*>(prop->data)));
            break;
        case mpvnames::ObsPausedForCache: {
            const bool stalled = *static_cast<int*>(prop->data) != 0;
            if (m_stage == Stage::Playing && stalled)
                enter(Stage::Stalled);
            else if (m_stage == Stage::Stalled && !stalled)
                enter(Stage::Playing);
            break;
        }
        default:
            break;
        }
        break;
    }
    default:
        break;
    }
}

void MpvEngine::reportTitle(const char* raw)
{
    // Only the loaded stream names the title: an earlier one's may still be on its way.
    if (m_stage == Stage::Loaded || m_stage == Stage::Playing || m_stage == Stage::Stalled)
        Q_EMIT titleChanged(streamtitle::fromNetwork(raw));
}

// A file of a known length, read to (near) its end, has finished; a live stream never ends by
// itself. Live is what the core reports: no duration or no seeking. A file cut off early looks
// like a drop, and is one.
bool MpvEngine::playedToTheEnd() const
{
    constexpr double slackSeconds = 2.0;
    return m_duration > 0 && m_seekable && m_position >= m_duration - slackSeconds;
}

void MpvEngine::endReached(int reason, int error)
{
    if (m_stage == Stage::Playing || m_stage == Stage::Stalled) {
        const bool finished = reason == MPV_END_FILE_REASON_EOF && playedToTheEnd();
        enter(Stage::Idle);
        Q_EMIT ended(finished ? PlaybackFailure::None : PlaybackFailure::Interrupted);
        return;
    }
    if (m_stage != Stage::Opening && m_stage != Stage::Loaded)
        return;
    m_endOfFile = reason == MPV_END_FILE_REASON_EOF;
    m_endError = error;
    enter(Stage::Failing);
}

void MpvEngine::logWaitOver()
{
    if (m_stage != Stage::Failing)
        return;
    MpvFailure reason = mpvFailure({m_endError, m_endOfFile, m_log, m_formClock.elapsed()});
    // A handed-over answer that went quiet: the core only saw a failed read, we know why.
    if (m_form == Form::HandedOver && m_handover && m_handover->buffer()->timedOut())
        reason.failure = PlaybackFailure::TimedOut;
    const QString detail =
        QString::fromUtf8(mpv_error_string(m_endError)) + QStringLiteral("; ") + m_log.join(QStringLiteral(" | "));
    // A definite answer from the server or the name service holds for every form of the address.
    const bool definite = reason.httpStatus != 0 || reason.failure == PlaybackFailure::HostNotFound
                          || reason.failure == PlaybackFailure::Certificate;
    attemptFailed(reason.failure, detail, definite);
}

void MpvEngine::attemptFailed(PlaybackFailure failure, const QString& detail, bool definite)
{
    // RTP over TCP (the engine's default, as it passes firewalls) refused: the server takes
    // another transport, which the demuxer's own choice finds.
    if (m_form == Form::Direct && isRtsp(m_requested) && transportRefused(m_log)
        && m_openDeadline.remainingTime() > 0) {
        m_form = Form::RtspAnyTransport;
        m_watchdog.start(int(m_openDeadline.remainingTime()));
        enter(Stage::Opening);
        loadForm();
        return;
    }
    // MMS over HTTP failed without a definite answer: the same address may still answer MMS over TCP.
    if (m_form == Form::MmsOverHttp && !definite && m_openDeadline.remainingTime() > 0) {
        m_form = Form::MmsOverTcp;
        m_watchdog.start(int(m_openDeadline.remainingTime()));
        enter(Stage::Opening);
        loadForm();
        return;
    }
    enter(Stage::Idle);
    Q_EMIT openFailed(failure, detail);
}

void MpvEngine::watchdogFired()
{
    if (m_stage == Stage::Idle || m_stage == Stage::Failing)
        return;
    const bool lookingUp = m_stage == Stage::LookingUp;
    abortLookup();
    // Some servers accept and never answer; the engine would wait for ever.
    stopCore();
    m_firstEntry = m_lastEntry = -1;
    // A name that never answered will not answer another form of the address either.
    attemptFailed(PlaybackFailure::TimedOut, QStringLiteral("no answer in time"), lookingUp);
}
