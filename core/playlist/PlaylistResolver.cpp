#include "PlaylistResolver.h"

#include "Playlist.h"

#include "HttpConnectionPool.h"
#include "HttpFetch.h"
#include "MmsOverHttp.h"
#include "UrlRules.h"

#include <QTimer>

#include <algorithm>
#include <optional>
#include <utility>

namespace {

// Bytes taken from the fetch at a time.
constexpr qint64 readChunk = 64 * 1024;

PlaybackFailure failureForStatus(int status)
{
    // 4xx: the server says the file is not there for us (missing, gone, forbidden) and asking
    // again will not change that. 5xx: the server is in trouble, not the address, so "cannot play"
    // rather than "not found".
    if (status >= 400 && status < 500)
        return PlaybackFailure::NotFound;
    return PlaybackFailure::Other;
}

PlaybackFailure failureForError(HttpFetch::Error error, int status)
{
    switch (error) {
    case HttpFetch::Error::HostNotFound:
        return PlaybackFailure::HostNotFound;
    case HttpFetch::Error::Refused:
        return PlaybackFailure::Refused;
    case HttpFetch::Error::Certificate:
        return PlaybackFailure::Certificate;
    case HttpFetch::Error::HeadTooLarge:
        return PlaybackFailure::TooLarge;
    case HttpFetch::Error::Encoded:
        return PlaybackFailure::NotAStream;
    default:
        break;
    }
    if (status >= 400)
        return failureForStatus(status);
    return PlaybackFailure::Other;
}

bool isRedirect(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// The charset parameter of a Content-Type value; empty when none.
QByteArray charsetOf(const QByteArray& contentType)
{
    for (const QByteArray& parameter : contentType.split(';')) {
        const QByteArray trimmed = parameter.trimmed();
        if (trimmed.toLower().startsWith("charset="))
            return trimmed.sliced(8).trimmed().replace('"', "");
    }
    return {};
}

// Media types servers give streams and never playlists. (Windows Media types are left out: the
// same type comes with playlists.)
bool isStreamType(const QByteArray& contentType)
{
    const QByteArray type = contentType.split(';').first().trimmed().toLower();
    static const QList<QByteArray> streams = {
        "video/mp2t",
        "video/mp4",
        "video/x-flv",
        "video/webm",
        "video/mpeg",
        "audio/mpeg",
        "audio/aac",
        "audio/aacp",
        "audio/ogg",
        "application/ogg",
        "audio/opus",
        "audio/flac",
        "audio/webm",
        "audio/wav",
        "audio/x-wav",
        "application/vnd.apple.mpegurl",
        "application/dash+xml",
    };
    return streams.contains(type);
}

// Whether the engine can play this answer from the bytes we read for it, or must open the
// address itself:
// - a declared length is a file: the engine seeks in it with ranged requests (an index at its end,
//   the user's seeking), which a handed-over answer cannot serve; a live stream has none;
// - live-streaming indexes (HLS, DASH) name their segments relative to their own address;
// - a radio's now-playing titles come interleaved in the body only when asked for in the request
//   (Icy-MetaData), which the engine does and parses itself: sound types keep its own request;
// - a coded body would reach the engine still coded.
bool handOverPossible(const HttpFetch& fetch)
{
    if (fetch.declaredLength() >= 0 || !httpwire::contentCoding(fetch.head()).isEmpty())
        return false;
    const QByteArray type = fetch.header("Content-Type").split(';').first().trimmed().toLower();
    if (type.startsWith("audio/") || type == "application/ogg" || type.contains("mpegurl")
        || type == "application/dash+xml")
        return false;
    for (const auto& field : fetch.head().fields)
        if (field.first.toLower().startsWith("icy-"))
            return false;
    return true;
}

} // namespace

struct PlaylistResolver::State : QObject
{
    State(PlaylistResolver* owner, const QUrl& url) : QObject(owner), m_owner(owner), m_url(url)
    {
        m_deadline.setSingleShot(true);
        connect(&m_deadline, &QTimer::timeout, this,
                [this] { fail(PlaybackFailure::TimedOut, QStringLiteral("no complete answer in time")); });
        m_delivery.setSingleShot(true);
        connect(&m_delivery, &QTimer::timeout, this, [this] {
            if (m_pending)
                finish(*std::exchange(m_pending, std::nullopt));
        });
    }

    ~State() override { stop(); }

    // Hands `outcome` over from the event loop, so that resolve() never emits from inside itself.
    void finishSoon(const Outcome& outcome)
    {
        m_pending = outcome;
        m_delivery.start(0);
    }

    void start(const Limits& limits)
    {
        m_limits = limits;
        m_visited.append(m_url);
        fetch(m_url);
        m_deadline.start(limits.timeoutMs);
    }

    // A kept connection is only reused once its answer was read to the end, so a hostile server
    // cannot hold up the next channel through it.
    void fetch(const QUrl& url)
    {
        dropFetch();
        m_current = url;
        m_fetch = new HttpFetch(this);
        m_fetch->setPool(m_owner->m_pool);
        connect(m_fetch, &HttpFetch::headReceived, this, &State::onHead);
        connect(m_fetch, &HttpFetch::readyRead, this, &State::onData);
        connect(m_fetch, &HttpFetch::finished, this, &State::onFinished);
        m_fetch->get(url);
    }

    void dropFetch()
    {
        if (HttpFetch* fetch = std::exchange(m_fetch, nullptr)) {
            disconnect(fetch, nullptr, this, nullptr);
            fetch->abort(); // the connection closes now
            fetch->deleteLater();
        }
    }

    // Drops the request without a word: used on cancel, on completion and on destruction.
    void stop()
    {
        m_deadline.stop();
        m_delivery.stop();
        dropFetch();
    }

    void onHead()
    {
        const int code = m_fetch->status();
        // An error page's body must not be taken for the content, nor waited for: decide on the
        // status.
        if (code >= 400) {
            fail(failureForStatus(code), QStringLiteral("HTTP status %1").arg(code));
            return;
        }
        const QByteArray location = m_fetch->header("Location");
        if (isRedirect(code) && !location.isEmpty()) {
            redirect(m_current.resolved(QUrl(QString::fromUtf8(location).trimmed())));
            return;
        }
        // A plain GET gets such a server's stream header only, and the connection closes: the
        // address plays when asked for as MMS over HTTP.
        if (urlrules::isPlainHttp(m_current) && mmsh::isMmsOverHttpAnswer(m_fetch->head())) {
            Outcome outcome;
            outcome.type = Outcome::Type::Playlist;
            outcome.url = m_url;
            outcome.candidates = {mmsh::asMmsOverHttp(m_current)};
            outcome.entries = {outcome.candidates};
            outcome.detail = QStringLiteral("an MMS-over-HTTP server");
            finish(outcome);
            return;
        }
        // A type no playlist is ever sent as: the engine's, decided on the head alone, without
        // waiting for (or reading) a byte of the stream.
        if (code >= 200 && code < 300 && isStreamType(m_fetch->header("Content-Type"))) {
            Outcome outcome;
            outcome.type = Outcome::Type::Stream;
            outcome.url = m_url;
            outcome.detail = QString::fromLatin1(m_fetch->header("Content-Type"));
            outcome.stream = handOver();
            finish(outcome);
        }
    }

    // The answer in hand, given to the engine instead of being dropped and asked for again.
    HandedOverStream::Handle handOver()
    {
        if (!m_limits.handOver || !handOverPossible(*m_fetch))
            return {};
        HttpFetch* fetch = std::exchange(m_fetch, nullptr);
        disconnect(fetch, nullptr, this, nullptr);
        return HandedOverStream::adopt(fetch, m_buffer, m_limits.handover);
    }

    void redirect(const QUrl& target)
    {
        if (!urlrules::isHttp(target)) {
            // One to another scheme names the stream directly (old servers send mms:// this way):
            // hand it on as the single candidate, unless it leads somewhere that is not a network
            // stream.
            if (!playlist::isNetworkStreamUrl(target)) {
                fail(PlaybackFailure::Forbidden, QStringLiteral("redirected to %1").arg(target.toString()));
                return;
            }
            Outcome outcome;
            outcome.type = Outcome::Type::Playlist;
            outcome.url = m_url;
            outcome.candidates = {target};
            outcome.entries = {{target}};
            outcome.detail = QStringLiteral("redirected to another scheme");
            finish(outcome);
            return;
        }
        if (urlrules::isHttps(m_current) && urlrules::isPlainHttp(target)) {
            fail(PlaybackFailure::Other,
                 QStringLiteral("redirected from https to plain http: %1").arg(target.toString()));
            return;
        }
        if (m_visited.contains(target)) {
            fail(PlaybackFailure::Loop, QStringLiteral("redirected back to %1").arg(target.toString()));
            return;
        }
        if (++m_redirects > m_limits.maxRedirects) {
            fail(PlaybackFailure::Loop, QStringLiteral("more than %1 redirects").arg(m_limits.maxRedirects));
            return;
        }
        m_visited.append(target);
        fetch(target);
    }

    void onData()
    {
        if (!m_fetch || m_fetch->status() >= 400)
            return;
        if (!m_kind) {
            m_buffer += m_fetch->read(playlist::sniffWindow - m_buffer.size());
            m_kind = playlist::sniffPrefix(m_buffer);
            if (!m_kind)
                return; // too few bytes to tell yet
            if (*m_kind == playlist::Kind::NotPlaylist) {
                notPlaylist();
                return;
            }
            if (m_fetch->declaredLength() > m_limits.maxPlaylistBytes) {
                tooLarge();
                return;
            }
        }
        // A playlist: keep it, but never more than the limit plus the one byte that proves it too big.
        while (m_fetch && m_fetch->bytesAvailable() > 0) {
            m_buffer += m_fetch->read(std::min(readChunk, m_limits.maxPlaylistBytes + 1 - m_buffer.size()));
            if (m_buffer.size() > m_limits.maxPlaylistBytes) {
                tooLarge();
                return;
            }
        }
    }

    void onFinished()
    {
        if (!m_fetch)
            return;
        const int code = m_fetch->status();
        const HttpFetch::Error error = m_fetch->error();
        // A playlist cut off in transfer is still worth what arrived: the parser keeps only the
        // references that came through whole.
        const bool playlistCutOff = error == HttpFetch::Error::Truncated && code >= 200 && code < 300 && m_kind
                                    && *m_kind != playlist::Kind::NotPlaylist;
        if (error != HttpFetch::Error::None && !playlistCutOff) {
            fail(failureForError(error, code),
                 code >= 400 ? QStringLiteral("HTTP status %1").arg(code) : m_fetch->errorString());
            return;
        }
        onData();
        if (!m_fetch)
            return;
        // In the line form a cut-off last line is a cut-off address: drop it.
        if (error != HttpFetch::Error::None && m_kind == playlist::Kind::Reference)
            m_buffer.truncate(m_buffer.lastIndexOf('\n') + 1);
        if (m_buffer.trimmed().isEmpty()) {
            fail(PlaybackFailure::NotAStream, QStringLiteral("empty answer"));
            return;
        }
        if (!m_kind)
            m_kind = playlist::sniff(m_buffer);
        if (*m_kind == playlist::Kind::NotPlaylist) {
            notPlaylist();
            return;
        }
        const playlist::Parsed parsed =
            playlist::parse(m_buffer, m_current, charsetOf(m_fetch->header("Content-Type")));
        Outcome outcome;
        outcome.url = m_url;
        bool selfReference = false;
        const QList<QUrl> candidates =
            parsed.kind == playlist::Kind::Reference ? mmsh::referenceCandidates(parsed.candidates) : parsed.candidates;
        for (const QUrl& candidate : candidates) {
            // A playlist that names itself (or an address on its own redirect path) would be
            // fetched again and again.
            if (m_visited.contains(candidate))
                selfReference = true;
            else
                outcome.candidates.append(candidate);
        }
        for (const QList<QUrl>& refs : parsed.entries) {
            // Each reference of the "[Reference]" form counts twice: MMS over HTTP, then plain http.
            QList<QUrl> entry = parsed.kind == playlist::Kind::Reference ? mmsh::referenceCandidates(refs) : refs;
            entry.removeIf([this](const QUrl& url) { return m_visited.contains(url); });
            if (!entry.isEmpty())
                outcome.entries.append(entry);
        }
        if (outcome.candidates.isEmpty()) {
            if (selfReference)
                fail(PlaybackFailure::Loop, QStringLiteral("the playlist names only itself"));
            else if (!parsed.refused.isEmpty())
                fail(PlaybackFailure::Forbidden, parsed.error);
            else
                fail(PlaybackFailure::NotAStream, parsed.error);
            return;
        }
        outcome.type = Outcome::Type::Playlist;
        outcome.detail = QStringLiteral("%1 candidate(s)").arg(outcome.candidates.size());
        if (!parsed.refused.isEmpty())
            outcome.detail += QStringLiteral("; refused: ") + parsed.refused.join(QStringLiteral(", "));
        finish(outcome);
    }

    void notPlaylist()
    {
        const QString type = QString::fromLatin1(m_fetch->header("Content-Type"));
        // A live-streaming index is a stream for the engine, whatever type the server gives it.
        const bool index =
            m_buffer.trimmed().first(std::min<qsizetype>(7, m_buffer.trimmed().size())).toUpper() == "#EXTM3U";
        if (playlist::looksLikeHtml(m_buffer)
            || (!index && type.startsWith(QLatin1String("text/html"), Qt::CaseInsensitive))) {
            fail(PlaybackFailure::NotAStream, QStringLiteral("an HTML page"));
            return;
        }
        // Something else, most likely the stream itself: handed over with the bytes sniffed so far,
        // or opened by the engine on its own.
        Outcome outcome;
        outcome.type = Outcome::Type::Stream;
        outcome.url = m_url;
        outcome.detail = type;
        if (!index)
            outcome.stream = handOver();
        finish(outcome);
    }

    void tooLarge()
    {
        fail(PlaybackFailure::TooLarge, QStringLiteral("playlist larger than %1 bytes").arg(m_limits.maxPlaylistBytes));
    }

    void fail(PlaybackFailure failure, const QString& detail)
    {
        Outcome outcome;
        outcome.type = Outcome::Type::Failed;
        outcome.url = m_url;
        outcome.failure = failure;
        outcome.detail = detail;
        finish(outcome);
    }

    void finish(const Outcome& outcome) { m_owner->stateFinished(this, outcome); }

    PlaylistResolver* m_owner;
    QUrl m_url;
    Limits m_limits;
    QTimer m_deadline; // the whole resolve, redirects included
    QTimer m_delivery; // hands a result known at once over from the event loop
    HttpFetch* m_fetch = nullptr;
    QUrl m_current; // the address being fetched: the first, or where the last redirect led
    int m_redirects = 0;
    QByteArray m_buffer;
    std::optional<playlist::Kind> m_kind;
    QList<QUrl> m_visited; // the address and every redirect target
    std::optional<Outcome> m_pending;
};

PlaylistResolver::PlaylistResolver(QObject* parent) : QObject(parent), m_pool(new HttpConnectionPool(this))
{
    m_aheadStreamExpiry.setSingleShot(true);
    connect(&m_aheadStreamExpiry, &QTimer::timeout, this, [this] {
        for (Ahead& ahead : m_ahead)
            if (ahead.outcome && ahead.outcome->stream)
                ahead.drop();
    });
}

namespace {

// What is known without asking the network: nothing for http(s), an outcome for anything else.
std::optional<PlaylistResolver::Outcome> outcomeWithoutFetch(const QUrl& url)
{
    PlaylistResolver::Outcome outcome;
    outcome.url = url;
    if (!playlist::isNetworkStreamUrl(url)) {
        outcome.failure = PlaybackFailure::Forbidden;
        outcome.detail = QStringLiteral("not a network stream address");
        return outcome;
    }
    if (urlrules::isHttp(url))
        return std::nullopt;
    // rtsp and mms carry streams, not playlists: nothing to look at here.
    outcome.type = PlaylistResolver::Outcome::Type::Stream;
    return outcome;
}

} // namespace

void PlaylistResolver::resolve(const QUrl& url)
{
    cancel();
    for (Ahead& ahead : m_ahead)
        if (ahead.state && ahead.state->m_url == url) {
            m_state = std::exchange(ahead.state, nullptr); // carries on; its end is now reported
            return;
        }
    m_state = new State(this, url);
    for (Ahead& ahead : m_ahead) {
        if (!ahead.outcome || ahead.outcome->url != url)
            continue;
        // A stream's answer held ahead is good while its connection is: one the server has ended
        // is asked for anew.
        const bool fresh = ahead.age.isValid() && ahead.age.elapsed() < m_limits.aheadFreshMs
                           && (!ahead.outcome->stream || ahead.outcome->stream->connected());
        const Outcome outcome = *ahead.outcome;
        ahead.drop(); // used once: the same address again is fetched anew
        if (fresh) {
            m_state->finishSoon(outcome);
            return;
        }
        break;
    }
    if (const auto known = outcomeWithoutFetch(url)) {
        m_state->finishSoon(*known);
        return;
    }
    m_state->start(m_limits);
}

void PlaylistResolver::prefetch(const QUrl& url)
{
    if (!url.isEmpty() && url == prefetched())
        return;
    dropAhead();
    fetchAhead(Selected, url);
}

void PlaylistResolver::fetchAhead(Slot slot, const QUrl& url)
{
    if (url.isEmpty() || outcomeWithoutFetch(url))
        return; // nothing to fetch ahead
    m_ahead[slot].state = new State(this, url);
    m_ahead[slot].state->start(m_limits);
}

QUrl PlaylistResolver::Ahead::url() const
{
    if (state)
        return state->m_url;
    return outcome ? outcome->url : QUrl();
}

void PlaylistResolver::Ahead::drop()
{
    outcome.reset(); // a stream's answer held ahead closes with it
    age.invalidate();
    if (State* s = std::exchange(state, nullptr)) {
        s->stop();
        s->deleteLater();
    }
}

QUrl PlaylistResolver::prefetched() const { return m_ahead[Selected].url(); }

QUrl PlaylistResolver::prefetchedStream() const { return m_ahead[FirstStream].url(); }

void PlaylistResolver::dropAhead()
{
    for (Ahead& ahead : m_ahead)
        ahead.drop();
    m_aheadStreamExpiry.stop();
}

void PlaylistResolver::cancel()
{
    if (State* state = std::exchange(m_state, nullptr)) {
        state->stop();
        state->deleteLater();
    }
}

bool PlaylistResolver::busy() const { return m_state != nullptr; }

void PlaylistResolver::stateFinished(State* state, const Outcome& outcome)
{
    if (state == m_state) {
        complete(outcome);
        return;
    }
    const auto ahead =
        std::find_if(m_ahead.begin(), m_ahead.end(), [state](const Ahead& a) { return a.state == state; });
    if (ahead == m_ahead.end())
        return; // a call queued before this resolve ended (or was replaced) has nothing more to say
    ahead->state = nullptr;
    state->stop();
    state->deleteLater();
    // A failure is not kept: the click asks again, and may be luckier.
    if (outcome.type == Outcome::Type::Failed)
        return;
    ahead->outcome = outcome;
    ahead->age.start();
    if (outcome.stream)
        m_aheadStreamExpiry.start(m_limits.aheadStreamFreshMs);
    // The click goes on to the playlist's first stream: that request is made now as well.
    if (ahead == m_ahead.begin() + Selected && outcome.type == Outcome::Type::Playlist
        && !m_ahead[FirstStream].url().isValid()) {
        const QUrl first = outcome.entries.isEmpty() ? outcome.candidates.value(0) : outcome.entries.first().value(0);
        if (first != outcome.url)
            fetchAhead(FirstStream, first);
    }
}

void PlaylistResolver::complete(const Outcome& outcome)
{
    // Tear down first: a receiver may start the next resolve from its slot.
    const Outcome result = outcome;
    cancel();
    Q_EMIT finished(result);
}
