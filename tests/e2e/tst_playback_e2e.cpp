// The real engine end to end: FFmpeg makes a test stream, a local server serves it and a
// playlist, the media-player control plays it on the display.
#include "LocalHttpServer.h"
#include "MediaPlayer.h"
#include "MpvEngine.h"
#include "MpvHandover.h"
#include "RealPlayer.h"
#include "RecordingHost.h"
#include "TestStream.h"

#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Builds a one-entry ASX playlist whose entry lists each address in order as a ref; the addresses
// go in as UTF-8 without escaping, so they must not hold quotes or angle brackets.
QByteArray asxFor(const QStringList& refs)
{
    QByteArray out = "<asx version=\"3.0\"><title>CCTV-1</title><entry>";
    for (const QString& r : refs)
        out += "<ref href=\"" + r.toUtf8() + "\"/>";
    return out + "</entry></asx>";
}

// Share of pixels that are not near black: a test pattern is colourful, an empty player is black.
double litShare(const QImage& image)
{
    // An empty grab counts as fully dark, so a player that never drew fails the brightness check.
    if (image.isNull())
        return 0;
    // Converting first gives qGray a known pixel layout whatever format the grab came in.
    const QImage img = image.convertToFormat(QImage::Format_RGB32);
    qint64 lit = 0;
    // Samples every fourth pixel in each direction: a 576 by 469 grab is judged on 118 rows of 144
    // points, about 17,000 pixels instead of 270,000.
    for (int y = 0; y < img.height(); y += 4)
        for (int x = 0; x < img.width(); x += 4)
            lit += qGray(img.pixel(x, y)) > 40 ? 1 : 0;
    // The divisor is the sample grid size rounded up, so the result stays within 0 to 1.
    return double(lit) / double((img.height() / 4 + 1) * (img.width() / 4 + 1));
}

// A content server as real ones are: connections kept alive between answers, a live stream sent
// without a length until it ends. Counts connections and requests, and when each came.
class CountingServer : public QObject
{
public:
    // One parsed request: its path, which numbered connection carried it, and when it arrived.
    struct Hit
    {
        QByteArray path;
        int connection = 0;
        // Zero when the clock was never started, so timings only mean something after
        // clock.start().
        qint64 atMs = 0; // since clock was started
    };

    // Listens on a free loopback port picked by the system; url() reads that port back, so routes
    // can be built from it at once.
    CountingServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            // Drains every queued connection, since one newConnection signal may stand for
            // several.
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                // Connection ids start at 1 and only grow; connections therefore counts every
                // connection ever accepted, while m_open counts those still alive.
                const int id = ++connections;
                ++m_open;
                // The open count falls when the socket object is destroyed, which happens through
                // deleteLater after the peer or the server disconnects.
                connect(socket, &QObject::destroyed, this, [this] { --m_open; });
                // Each connection keeps its own buffer of unparsed bytes, freed together with the
                // socket.
                auto* pending = new QByteArray;
                connect(socket, &QObject::destroyed, this, [pending] { delete pending; });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket, id, pending] {
                    *pending += socket->readAll();
                    // Handles as many complete request heads as have arrived, so requests sent
                    // back to back on a kept connection are each answered in order; an incomplete
                    // head waits in the buffer for the next read.
                    for (qsizetype end; (end = pending->indexOf("\r\n\r\n")) >= 0;) {
                        // Takes the second space-separated word of the request line: for "GET
                        // /one.ts HTTP/1.1" this is "/one.ts". Headers and any body are not looked
                        // at.
                        const QByteArray path = pending->left(end).split(' ').value(1);
                        pending->remove(0, end + 4);
                        hits.append({path, id, clock.isValid() ? clock.elapsed() : 0});
                        answer(socket, path);
                    }
                });
            }
        });
    }

    // Registers or replaces the answer for an exact path; a live route is sent without a length
    // and the connection is closed after it.
    void route(const QByteArray& path, const QByteArray& body, const QByteArray& type, bool live)
    {
        m_routes[path] = {body, type, live};
    }
    QString url(const QByteArray& path) const
    {
        // The path is appended as given, so it must start with a slash.
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromLatin1(path);
    }
    int count(const QByteArray& path) const
    {
        // Counts every request for the path over all connections since the server was made.
        return int(std::count_if(hits.begin(), hits.end(), [&](const Hit& h) { return h.path == path; }));
    }
    qint64 lastAt(const QByteArray& path) const
    {
        // Walks back from the newest request so the time returned is that of the last request for
        // the path, or -1 if it was never asked for.
        for (auto it = hits.rbegin(); it != hits.rend(); ++it)
            if (it->path == path)
                return it->atMs;
        return -1;
    }

    int openConnections() const { return m_open; }

    QList<Hit> hits;
    int connections = 0;
    QElapsedTimer clock;

private:
    // What a route sends: the body, its content type, and whether it is framed as a live stream.
    struct Route
    {
        QByteArray body, type;
        bool live = false;
    };
    void answer(QTcpSocket* socket, const QByteArray& path)
    {
        // An unknown path gets an empty 404 with a length, which leaves the connection open for
        // further requests.
        if (!m_routes.contains(path)) {
            socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
            return;
        }
        const Route& r = m_routes[path];
        // Live answers carry no length; the end of the body is marked only by closing the
        // connection, as a live source's stream is.
        if (r.live) {
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + r.type + "\r\nConnection: close\r\n\r\n" + r.body);
            // disconnectFromHost waits until the written bytes are sent before closing, so the
            // whole body reaches the client.
            socket->disconnectFromHost(); // after the bytes are out
            return;
        }
        // A known length lets the client keep the connection for its next request, as the playlist
        // test relies on.
        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + r.type
                      + "\r\nContent-Length: " + QByteArray::number(r.body.size()) + "\r\n\r\n" + r.body);
    }

    QTcpServer m_server;
    QHash<QByteArray, Route> m_routes;
    int m_open = 0;
};

// The system load is only logged next to timings; "?" stands in where the file cannot be read.
QByteArray loadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed() : QByteArray("?");
}

} // namespace

// Each test builds the real player on a fresh host and local server, points it at an address and
// waits for the stage, failure kind and status text the player reports.
class TestPlaybackE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void playlistPlaysOnScreen();
    void streamCutOffMidPlayIsReported();
    void refusedAndMissingStreamsAreReported_data();
    void refusedAndMissingStreamsAreReported();
    void mmsRollsOverAndHangingOpenIsStopped();
    void switchingAwayNeverWaitsForAStuckLookup();
    void serverBackWithinTheBudgetIsPickedUp();
    void endIsToldByWhatTheEngineReports_data();
    void endIsToldByWhatTheEngineReports();
    void definiteAnswersEndTheOpenAtOnce_data();
    void definiteAnswersEndTheOpenAtOnce();
    void streamIsFetchedOnce();

private:
    MediaPlayer* makePlayer(int openTimeoutMs = 15000);

    // Holds the test stream file for the whole run; it is removed when the test object goes.
    QTemporaryDir m_dir;
    // The test stream's bytes, made once by ffmpeg in initTestCase and served by most tests.
    QByteArray m_stream;
    RecordingHost* m_host = nullptr;
    LocalHttpServer* m_server = nullptr;
    MediaPlayer* m_player = nullptr;
    // Every address the engine started opening, in order, as reported by attemptStarted; cleared
    // before each test.
    QList<QUrl> m_attempts;
};

void TestPlaybackE2E::initTestCase()
{
    QVERIFY(m_dir.isValid());
    // Made once for all tests; an empty result means ffmpeg failed and every test would be
    // meaningless.
    m_stream = makeTestStream(m_dir.path(), 6);
    QVERIFY2(!m_stream.isEmpty(), "ffmpeg could not make the test stream");
}

void TestPlaybackE2E::init()
{
    // A fresh host and server for each test, so routes and recorded boxes never carry over between
    // tests.
    m_host = new RecordingHost;
    m_server = new LocalHttpServer;
    m_attempts.clear();
}

void TestPlaybackE2E::cleanup()
{
    // The player goes first, so its engine stops reading before the server it reads from is
    // deleted.
    delete m_player;
    m_player = nullptr;
    delete m_server;
    // Any box the host recorded during the test fails it here, after the player is gone.
    QVERIFY(m_host->boxes.isEmpty());
    delete m_host;
}

MediaPlayer* TestPlaybackE2E::makePlayer(int openTimeoutMs)
{
    // Hooks each engine the player creates, so m_attempts lists every open attempt, including the
    // second MMS form.
    const auto record = [this](MpvEngine* engine) {
        connect(engine, &MpvEngine::attemptStarted, this, [this](const QUrl& u) { m_attempts << u; });
    };
    MediaPlayer::Settings s;
    s.volume = 12;
    s.stretchToFit = true;
    // The player is shown at 576 by 469; openTimeoutMs is the open budget the hanging-open test
    // shortens to 3 s.
    m_player = showRealPlayer(m_host, {576, 469}, s, {openTimeoutMs, record});
    return m_player;
}

void TestPlaybackE2E::playlistPlaysOnScreen()
{
    m_server->route("/asx/cctv/cctv1.asx", LocalHttpServer::Response::data(asxFor({"/stream.ts"}), "video/x-ms-asf"));
    m_server->route("/stream.ts", LocalHttpServer::Response::data(m_stream, "video/mp2t"));
    makePlayer();
    // Waiting for the window to be exposed before playing lets the later grab capture what is
    // really on screen.
    QVERIFY(QTest::qWaitForWindowExposed(m_player));
    QSignalSpy frames(m_player, &MediaPlayer::firstFrame);
    m_player->setURL(m_server->url("/asx/cctv/cctv1.asx"));
    // firstFrame must come within 20 s: the playlist must be resolved to /stream.ts and its first
    // picture decoded.
    QVERIFY(frames.wait(20000));
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 10000);
    QCOMPARE(m_player->statusText(), QStringLiteral("正在播放"));
    // A short pause lets the picture settle before the grab; the saved image is kept for
    // inspection.
    QTest::qWait(500);
    const QImage shot = m_player->grab().toImage();
    shot.save(QStringLiteral(LUMIVO_E2E_OUT "/player.png"));
    // More than 30 percent of sampled pixels must be lit; a black player area scores near zero.
    QVERIFY2(litShare(shot) > 0.3, "the player area shows no picture");
}

void TestPlaybackE2E::streamCutOffMidPlayIsReported()
{
    LocalHttpServer::Response cut = LocalHttpServer::Response::data(m_stream, "video/mp2t");
    // Sends half of the stream in 32 KiB pieces, 20 ms apart, and then drops the connection, so
    // playback starts before the cut.
    cut.dropAfter = m_stream.size() / 2;
    cut.pieceSize = 32 * 1024;
    cut.pieceDelayMs = 20;
    m_server->route("/live.ts", cut);
    makePlayer();
    // Every reopen plays and is cut off again: a short budget tells the user soon.
    PlaybackSession::ReconnectPolicy policy;
    // One retry delay of 200 ms within a 1 s budget: every reopen plays and is cut again, so the
    // budget is spent after a few rounds.
    policy.delaysMs = {200};
    policy.budgetMs = 1000;
    m_player->session()->setReconnectPolicy(policy);
    m_player->setURL(m_server->url("/live.ts"));
    // Reaching Playing first makes the later failure a cut during play, reported as Interrupted,
    // not an open failure.
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 20000);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Failed, 30000);
    QCOMPARE(m_player->lastFailure(), PlaybackFailure::Interrupted);
}

void TestPlaybackE2E::refusedAndMissingStreamsAreReported_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure");
    QTest::newRow("http refused") << "http-refused" << int(PlaybackFailure::Refused);
    QTest::newRow("rtsp refused") << "rtsp-refused" << int(PlaybackFailure::Refused);
    QTest::newRow("stream 404 behind a playlist") << "404" << int(PlaybackFailure::NotFound);
    QTest::newRow("not a stream") << "garbage" << int(PlaybackFailure::NotAStream);
}

void TestPlaybackE2E::refusedAndMissingStreamsAreReported()
{
    QFETCH(QString, kind);
    QFETCH(int, failure);
    // Binding and closing a probe gives a loopback port that nothing listens on, so a connect
    // there is refused.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 closed = probe.serverPort();
    probe.close();
    // Both routes are set for every row; the 404 row's playlist names /nothing.ts, which has no
    // route.
    m_server->route("/missing.asx", LocalHttpServer::Response::data(asxFor({"/nothing.ts"}), "video/x-ms-asf"));
    m_server->route("/garbage.ts", LocalHttpServer::Response::generated(256 * 1024, "video/mp2t"));
    QString url;
    if (kind == u"http-refused")
        url = QStringLiteral("http://127.0.0.1:%1/x.ts").arg(closed);
    else if (kind == u"rtsp-refused")
        url = QStringLiteral("rtsp://127.0.0.1:%1/live").arg(closed);
    else if (kind == u"404")
        url = m_server->url("/missing.asx");
    else
        url = m_server->url("/garbage.ts");
    // The player is made after the address is chosen, so nothing is open before setURL.
    makePlayer();
    m_player->setURL(url);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Failed, 20000);
    QCOMPARE(int(m_player->lastFailure()), failure);
}

void TestPlaybackE2E::mmsRollsOverAndHangingOpenIsStopped()
{
    // A server that accepts and never answers: both MMS forms hang until the watchdog stops them.
    QTcpServer silent;
    // Accepts connections and never answers, so every open against it hangs until the player's
    // timer stops it.
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    QList<QTcpSocket*> held;
    // Keeping the sockets keeps the connections open, so the engine sees a silent peer and not a
    // closed one.
    connect(&silent, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            held << s;
    });
    // A 3 s open budget; both MMS forms must share it, which the 5 s bound below checks.
    makePlayer(3000);
    const QString url = QStringLiteral("mms://127.0.0.1:%1/live").arg(silent.serverPort());
    QElapsedTimer clock;
    clock.start();
    m_player->setURL(url);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Failed, 20000);
    QCOMPARE(m_player->lastFailure(), PlaybackFailure::TimedOut);
    // One open budget for both forms, not one each.
    qInfo("both mms forms given up after %lld ms", clock.elapsed());
    QVERIFY(clock.elapsed() < 5000);
    // Exactly two attempts: mms first, then mmst, and no more after the budget runs out.
    QCOMPARE(m_attempts.size(), 2);
    QCOMPARE(m_attempts[0].scheme(), QStringLiteral("mms"));
    QCOMPARE(m_attempts[1].scheme(), QStringLiteral("mmst"));
    // The UI is still responsive and the next open works.
    m_server->route("/stream.ts", LocalHttpServer::Response::data(m_stream, "video/mp2t"));
    // A normal stream opened straight after the timeout must still play.
    m_player->setURL(m_server->url("/stream.ts"));
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 20000);
    // The held sockets are deleted here, before the listening server they belong to goes.
    qDeleteAll(held);
}

// A name server that never answers (the stuck-lookup shim) must not hold up the next channel.
void TestPlaybackE2E::switchingAwayNeverWaitsForAStuckLookup()
{
    // The shim is only loaded through LD_PRELOAD, so without it lookups of tv.stuck.test would
    // fail fast and the test would prove nothing.
    if (!qEnvironmentVariable("LD_PRELOAD").contains(QLatin1String("stuck_lookup")))
        QSKIP("needs the stuck-lookup shim preloaded (ctest does that)");
    m_server->route("/stream.ts", LocalHttpServer::Response::data(m_stream, "video/mp2t"));
    makePlayer();
    // One address per way of opening: RTSP, MMS and an HTTP playlist, each with a host whose
    // lookup never returns.
    for (const char* stuck : {"rtsp://tv.stuck.test/live", "mms://tv.stuck.test/live", "http://tv.stuck.test/a.asx"}) {
        m_player->setURL(QString::fromLatin1(stuck));
        // 300 ms lets the stuck lookup begin before the switch.
        QTest::qWait(300); // the lookup is under way
        QElapsedTimer clock;
        clock.start();
        m_player->setURL(m_server->url("/stream.ts"));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 20000);
        qInfo("%s -> next channel playing after %lld ms", stuck, clock.elapsed());
        // The switch must play within 5 s even though the earlier lookup never finishes.
        QVERIFY2(clock.elapsed() < 5000, "the next channel waited for the stuck lookup");
    }
}

// A live stream whose server is away for a few seconds plays again once it is back.
void TestPlaybackE2E::serverBackWithinTheBudgetIsPickedUp()
{
    // down and served are read by the route each time a request comes, so setting down here
    // changes what the next reopen receives.
    bool down = false;
    LocalHttpServer::Response live = LocalHttpServer::Response::data(m_stream, "video/mp2t");
    live.dropAfter = m_stream.size() / 3;
    live.pieceSize = 32 * 1024;
    live.pieceDelayMs = 20;
    LocalHttpServer::Response full = LocalHttpServer::Response::data(m_stream, "video/mp2t");
    full.pieceSize = 32 * 1024;
    full.pieceDelayMs = 20;
    int served = 0;
    m_server->route("/live.ts", [&](const LocalHttpServer::Request&) {
        ++served;
        if (down)
            return LocalHttpServer::Response::notFound();
        // The first request is cut at a third of the stream; later ones get the whole stream, at
        // the same 32 KiB per 20 ms pace.
        return served == 1 ? live : full;
    });
    makePlayer();
    m_player->setURL(m_server->url("/live.ts"));
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 20000);
    // Set as soon as play starts, so when the first response is cut every reopen gets 404.
    down = true; // the drop comes, and the server stays away for 3 s
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Reconnecting, 30000);
    QCOMPARE(m_player->statusText(), QStringLiteral("连接中断，正在重新连接…"));
    QElapsedTimer away;
    away.start();
    QTest::qWait(3000);
    // After 3 s of 404 answers the player must still be reconnecting: its budget must outlast the
    // outage.
    QVERIFY2(m_player->stage() == PlaybackStage::Reconnecting, qPrintable(m_player->statusText()));
    down = false;
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 20000);
    qInfo("playing again %lld ms after the drop, %d requests", away.elapsed(), served);
    // At least three requests: the first play, one or more answered 404 while down, and the one
    // that plays again.
    QVERIFY(served >= 3);
}

// Whether a stream that ends was live (reopened) or a recorded file (stopped) follows from what
// the engine reports, whatever its address looks like, also behind a playlist the engine expands.
void TestPlaybackE2E::endIsToldByWhatTheEngineReports_data()
{
    // Each row serves a stream at path; with a playlist column the address played is the playlist
    // instead.
    QTest::addColumn<QByteArray>("path");     // where the stream is served
    QTest::addColumn<QByteArray>("playlist"); // "m3u", "pls" or empty: the address itself
    QTest::addColumn<bool>("live");           // served without a length and cut off once
    QTest::newRow("live mount named like a file: /stream.mp3") << QByteArray("/stream.mp3") << QByteArray() << true;
    QTest::newRow("live at /stream.mp4") << QByteArray("/stream.mp4") << QByteArray() << true;
    QTest::newRow("live behind an m3u the engine expands") << QByteArray("/live.ts") << QByteArray("m3u") << true;
    QTest::newRow("live behind a pls the engine expands") << QByteArray("/stream.wma") << QByteArray("pls") << true;
    QTest::newRow("recorded file played to its end") << QByteArray("/clip.ts") << QByteArray() << false;
}

void TestPlaybackE2E::endIsToldByWhatTheEngineReports()
{
    QFETCH(QByteArray, path);
    QFETCH(QByteArray, playlist);
    QFETCH(bool, live);
    // Only the live branch counts requests, so served tells how many times the live stream was
    // opened.
    int served = 0;
    m_server->route(path, [&, path](const LocalHttpServer::Request& request) {
        LocalHttpServer::Response r = LocalHttpServer::Response::data(m_stream, "video/mp2t");
        // Recorded rows answer with a known length and honour byte ranges; live rows never give a
        // length.
        if (!live) {
            // A recorded file as web servers serve one: with its length, and in ranges.
            r.headers << qMakePair(QByteArray("Accept-Ranges"), QByteArray("bytes"));
            const QByteArray range = request.headers.value("range");
            if (range.startsWith("bytes=")) {
                // "bytes=1000-" gives mid(6, 4), that is "1000": the body then starts at byte 1000
                // and Content-Range reads "bytes 1000-(size-1)/size".
                const qint64 from = range.mid(6, range.indexOf('-') - 6).toLongLong();
                r.status = 206;
                r.body = m_stream.mid(from);
                r.headers << qMakePair(QByteArray("Content-Range"), "bytes " + QByteArray::number(from) + '-'
                                                                        + QByteArray::number(m_stream.size() - 1) + '/'
                                                                        + QByteArray::number(m_stream.size()));
            }
        } else {
            // Close-delimited framing leaves the length unknown, as it is for a live source.
            r.framing = LocalHttpServer::Response::Framing::CloseDelimited; // a live source has no length
            r.pieceSize = 32 * 1024;
            r.pieceDelayMs = 20;
            // Only the first response is cut, a third of the way in; each reopen gets the whole
            // stream.
            if (++served == 1)
                r.dropAfter = m_stream.size() / 3; // the source restarts once
        }
        return r;
    });
    QString url = m_server->url(path);
    // The playlist names the stream's full address, so the engine follows it to the same server.
    if (playlist == "m3u") {
        m_server->route("/radio.m3u",
                        LocalHttpServer::Response::data("#EXTM3U\n" + url.toUtf8() + "\n", "audio/x-mpegurl"));
        url = m_server->url("/radio.m3u");
    } else if (playlist == "pls") {
        m_server->route("/radio.pls",
                        LocalHttpServer::Response::data("[playlist]\nNumberOfEntries=1\nFile1=" + url.toUtf8() + "\n",
                                                        "audio/x-scpls"));
        url = m_server->url("/radio.pls");
    }
    makePlayer();
    QStringList seen;
    // seen keeps each status text as it changes, printed when a wait fails.
    connect(m_player, &MediaPlayer::stageChanged, this, [&] { seen << m_player->statusText(); });
    m_player->setURL(url);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 20000);
    // A live row must pass through the reconnecting text and play again with at least one further
    // request; a recorded row must reach Stopped and never show the reconnecting text.
    if (live) {
        QTRY_VERIFY2_WITH_TIMEOUT(m_player->stage() == PlaybackStage::Reconnecting,
                                  qPrintable(seen.join(QStringLiteral(" → "))), 30000);
        QCOMPARE(m_player->statusText(), QStringLiteral("连接中断，正在重新连接…"));
        QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 20000);
        QVERIFY(served >= 2);
    } else {
        QTRY_VERIFY2_WITH_TIMEOUT(m_player->stage() == PlaybackStage::Stopped,
                                  qPrintable(seen.join(QStringLiteral(" → "))), 30000);
        QVERIFY(!seen.contains(QStringLiteral("连接中断，正在重新连接…")));
    }
}

// A server's definite answer, or a refused connect behind a playlist the engine expands, is told
// as it is, at once: no other form of the address is tried and no watchdog is waited for.
void TestPlaybackE2E::definiteAnswersEndTheOpenAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("attempts");
    QTest::newRow("mms answered 404 over HTTP") << "mms-404" << int(PlaybackFailure::NotFound) << 1;
    QTest::newRow("mms answered 503 over HTTP") << "mms-503" << int(PlaybackFailure::ServerError) << 1;
    // Playlists read by the resolver: the dead stream behind them is met before the engine opens
    // anything.
    QTest::newRow("pls pointing at a closed port") << "pls-closed" << int(PlaybackFailure::Refused) << 0;
    QTest::newRow("m3u pointing at a missing stream on port 1404") << "m3u-404" << int(PlaybackFailure::NotFound) << 0;
}

void TestPlaybackE2E::definiteAnswersEndTheOpenAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(int, failure);
    QFETCH(int, attempts);
    // Binding and releasing a probe gives a loopback port with no listener, named in the pls
    // entry.
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    const quint16 closed = probe.serverPort();
    probe.close();
    // /busy answers 503 with a body, a definite answer from the server.
    LocalHttpServer::Response unavailable = LocalHttpServer::Response::data("busy", "text/plain");
    unavailable.status = 503;
    m_server->route("/busy", unavailable);
    m_server->route(
        "/radio.pls",
        LocalHttpServer::Response::data(
            QStringLiteral("[playlist]\nNumberOfEntries=1\nFile1=http://127.0.0.1:%1/x.mp3\n").arg(closed).toUtf8(),
            "audio/x-scpls"));
    m_server->route("/radio.m3u",
                    LocalHttpServer::Response::data(m_server->url("/1404.ts").toUtf8() + "\n", "audio/x-mpegurl"));
    QString url;
    // Both MMS rows point at the local HTTP server's port, so MMS over HTTP gets its 404 or 503 at
    // once.
    if (kind == u"mms-404")
        url = QStringLiteral("mms://127.0.0.1:%1/missing").arg(m_server->port());
    else if (kind == u"mms-503")
        url = QStringLiteral("mms://127.0.0.1:%1/busy").arg(m_server->port());
    else if (kind == u"pls-closed")
        url = m_server->url("/radio.pls");
    else
        url = m_server->url("/radio.m3u");
    makePlayer();
    QElapsedTimer clock;
    clock.start();
    m_player->setURL(url);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Failed, 20000);
    // The time is only logged; the attempt count below shows no second form was tried.
    qInfo("%s: \"%s\" after %lld ms", qPrintable(kind), qPrintable(m_player->statusText()), clock.elapsed());
    QCOMPARE(int(m_player->lastFailure()), failure);
    // MMS rows make one attempt, not the mms and mmst pair; playlist rows make none, because the
    // dead stream is met while resolving.
    QCOMPARE(m_attempts.size(), attempts);
}

// A stream is asked for once per play: the answer the resolver looked at is the one the engine
// plays. Playlists from the content server go over the one connection kept alive.
void TestPlaybackE2E::streamIsFetchedOnce()
{
    // Two servers with separate counts: content holds the direct stream and the playlists, streams
    // holds the streams they name.
    CountingServer content;
    CountingServer streams;
    // The direct stream and both channel streams are live, so each request for them closes its
    // connection when sent.
    content.route("/direct.ts", m_stream, "video/mp2t", true);
    content.route("/tv/one.asx", asxFor({streams.url("/one.ts")}), "video/x-ms-asf", false);
    content.route("/tv/two.asx", asxFor({streams.url("/two.ts")}), "video/x-ms-asf", false);
    streams.route("/one.ts", m_stream, "video/mp2t", true);
    streams.route("/two.ts", m_stream, "video/mp2t", true);
    makePlayer();
    QVERIFY(QTest::qWaitForWindowExposed(m_player));
    QSignalSpy frames(m_player, &MediaPlayer::firstFrame);

    // Times are measured from just before the click, so lastAt tells how long after it the played
    // request came.
    content.clock.start();
    m_player->setURL(content.url("/direct.ts"));
    QVERIFY(frames.wait(20000));
    qInfo("direct channel: %d request(s) for the stream, the one played %lld ms after the click; load %s",
          content.count("/direct.ts"), content.lastAt("/direct.ts"), loadAverage().constData());
    // One request only: the answer the resolver read is the one played, not fetched a second time.
    QCOMPARE(content.count("/direct.ts"), 1);

    for (const QByteArray& channel : {QByteArray("one"), QByteArray("two")}) {
        // Counted before the click, so the difference is the connections this channel opened to
        // the content server.
        const int connectionsBefore = content.connections;
        const QByteArray stream = "/" + channel + ".ts";
        frames.clear();
        // Restarting the streams clock makes lastAt measure from this channel's click.
        streams.clock.start();
        m_player->setURL(content.url("/tv/" + channel + ".asx"));
        QVERIFY(frames.wait(20000));
        qInfo("channel %s: %d request(s) for the stream, the one played %lld ms after the click; "
              "%d new connection(s) to the content server; load %s",
              channel.constData(), streams.count(stream), streams.lastAt(stream),
              content.connections - connectionsBefore, loadAverage().constData());
        QCOMPARE(streams.count(stream), 1);
        // The playlists carry a length, so channel one's connection stays open; channel two's
        // playlist must come over it with no new connection.
        if (channel == "two")
            QCOMPARE(content.connections, connectionsBefore); // the playlist came over the kept connection
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Playing, 10000);

    // The player goes while the engine reads: the connection closes and no offer stays behind.
    delete m_player;
    // Cleared so cleanup does not delete the player again.
    m_player = nullptr;
    QCOMPARE(mpvhandover::pendingOffers(), 0);
    // The stream server's open count falls only once its sockets are destroyed after the player
    // goes.
    QTRY_VERIFY_WITH_TIMEOUT(streams.openConnections() == 0, 10000);
}

// QTEST_MAIN builds the application object the widget tests need and runs every private slot in
// order.
QTEST_MAIN(TestPlaybackE2E)
#include "tst_playback_e2e.moc"
