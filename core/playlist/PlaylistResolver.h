#pragma once

#include "HandedOverStream.h"
#include "PlaybackStatus.h"
#include "Timeouts.h"

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <QUrl>

#include <array>
#include <optional>

class HttpConnectionPool;

// Looks at an http(s) URL before the engine gets it: a playlist is fetched (bounded in size and
// time) and parsed into its candidate streams; anything else is handed on untouched. Connections
// to a server are kept open between resolves (a small pool, see HttpConnectionPool), so the
// content server is connected to and looked up once, not on every click.
class PlaylistResolver : public QObject
{
    Q_OBJECT
public:
    struct Outcome
    {
        enum class Type { Stream, Playlist, Failed } type = Type::Failed;
        QUrl url;               // the URL looked at
        QList<QUrl> candidates; // for Playlist: the streams to try in order
        // For Playlist: the entries in order, each the list of its alternative streams (see
        // playlist::Parsed::entries); addresses on the playlist's own redirect path left out.
        QList<QList<QUrl>> entries;
        PlaybackFailure failure = PlaybackFailure::None;
        QString detail; // for logs and tests
        // For Stream, when the engine can read the answer we already have: the open answer (its
        // body not yet read), so the stream is requested once. Null when the engine must open
        // the address itself (see PlaylistResolver.cpp, handOverPossible).
        HandedOverStream::Handle stream;
    };

    struct Limits
    {
        qint64 maxPlaylistBytes = 1 << 20;
        int timeoutMs = timeouts::ms(timeouts::PlaylistResolve);
        int maxRedirects = 8;
        int aheadFreshMs = 60000; // how long an outcome fetched ahead stands in for a new fetch
        // How long a stream fetched ahead is held open for the click. Short: a live stream held
        // longer would start that much behind, and the server keeps a listener for us meanwhile.
        int aheadStreamFreshMs = 5000;
        bool handOver = true; // streams go to the engine as open answers
        HandedOverStream::Limits handover;
    };

    explicit PlaylistResolver(QObject* parent = nullptr);

    void setLimits(const Limits& limits) { m_limits = limits; }
    // Starts looking at `url`; a resolve already under way is cancelled without a signal. When
    // `url` was fetched ahead and the outcome is fresh, that outcome is reported (from the event
    // loop) and used up; when it is still being fetched ahead, that fetch carries on as this one.
    void resolve(const QUrl& url);
    void cancel();
    bool busy() const;

    // Fetches `url` ahead of a resolve that may follow (the channel the user has selected). One
    // channel at a time: another address, or an empty one, drops what was fetched ahead. When
    // `url` is a playlist, the first stream it names is fetched ahead as well (the click asks
    // for it next); no deeper. Nothing is reported; only a later resolve of the same address
    // uses it. Failures are not kept. A stream's open answer is kept for the click too, bounded:
    // one channel, the handover's buffer (the server then waits), aheadStreamFreshMs; it never
    // plays by itself.
    void prefetch(const QUrl& url);
    QUrl prefetched() const; // the address fetched or being fetched ahead; empty when none
    bool prefetchReady() const { return m_ahead[Selected].outcome.has_value(); } // its outcome has come in
    // The first stream of the selected playlist, fetched or being fetched ahead; empty when none.
    QUrl prefetchedStream() const;

Q_SIGNALS:
    void finished(const PlaylistResolver::Outcome& outcome);

private:
    // Implementation state belongs to the implementation file: one per resolve, a child of this
    // object, so a destroyed resolver takes its request with it.
    struct State;
    friend struct State;
    void stateFinished(State* state, const Outcome& outcome);
    void complete(const Outcome& outcome);
    void dropAhead();

    // One address fetched ahead: under way (state), then its outcome until used or too old.
    struct Ahead
    {
        State* state = nullptr;
        std::optional<Outcome> outcome;
        QElapsedTimer age;
        QUrl url() const;
        void drop();
    };
    enum Slot { Selected, FirstStream, Slots }; // the selected address; its playlist's first stream
    void fetchAhead(Slot slot, const QUrl& url);

    Limits m_limits;
    State* m_state = nullptr; // the resolve the caller waits for
    std::array<Ahead, Slots> m_ahead;
    QTimer m_aheadStreamExpiry; // lets go of a stream's open answer fetched ahead
    HttpConnectionPool* m_pool = nullptr;
};
