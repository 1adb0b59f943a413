/*
 * Drives PlaylistResolver against local servers and checks each Outcome it reports: its type, its
 * failure kind, its candidate URLs and entries, and whether a live answer is handed over as a
 * readable stream. Most tests add canned routes to the shared LocalHttpServer set up in
 * initTestCase, call resolve() or prefetch(), and wait for the finished signal through Recorder or
 * resolveOnce. They then compare the outcome with the server's request and connection counts.
 * KeepAliveServer, EndlessHeaders and a TLS listener with a freshly made self-signed certificate
 * cover connection reuse, proxies, header flooding and certificate failures. Per-test Limits
 * shrink timeouts, sizes and freshness so each failure shows up well inside waitMs.
 */
#include "LocalHttpServer.h"
#include "PlaylistResolver.h"

#include <QFile>
#include <QPointer>
#include <QProcess>
#include <QSslKey>
#include <QSslServer>
#include <QStringEncoder>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <memory>
#include <thread>

using Outcome = PlaylistResolver::Outcome;
using Response = LocalHttpServer::Response;

// QTest::addColumn and QFETCH need a registered metatype for every column type, so these four are
// declared for the data-driven tests below.
Q_DECLARE_METATYPE(PlaylistResolver::Outcome::Type)
Q_DECLARE_METATYPE(PlaybackFailure)
Q_DECLARE_METATYPE(LocalHttpServer::Response::Framing)
Q_DECLARE_METATYPE(LocalHttpServer::Response)

namespace {

// Used only as the upper bound of QTRY_* waits and qWaitFor, which return as soon as their
// condition holds, so a large value costs nothing when a test passes.
constexpr int waitMs = 20000; // generous: the machine is shared; nothing here is a time check

// Collects what a resolver reports, in order.
struct Recorder
{
    // The resolver is the connection's context object, so the connection ends when the resolver is
    // destroyed; each test declares its Recorder after the resolver it watches.
    explicit Recorder(PlaylistResolver& resolver)
    {
        QObject::connect(&resolver, &PlaylistResolver::finished, &resolver,
                         [this](const Outcome& o) { outcomes.append(o); });
    }
    // Every finished emission is appended. Tests compare the size to count emissions, for example
    // exactly one after twenty rapid resolves.
    QList<Outcome> outcomes;
};

// Turns URLs into strings so QCOMPARE against a QStringList prints a readable difference; order is
// kept.
QStringList strings(const QList<QUrl>& urls)
{
    QStringList out;
    for (const QUrl& url : urls)
        out += url.toString();
    return out;
}

// Returns a copy whose server sends stallAfter body bytes and then holds the connection open
// without closing it; 0 stalls right after the headers, as /quiet.ts and /stalled.asx use.
Response withStall(Response response, qint64 stallAfter)
{
    response.stallAfter = stallAfter;
    return response;
}

// Framing decides how the server tells the body's end: ContentLength, Chunked, or CloseDelimited.
Response framed(Response response, Response::Framing framing)
{
    response.framing = framing;
    return response;
}

// Gives every error status the same small HTML body, so the failure kind can only come from the
// status code, not from the content.
Response status(int code, const QByteArray& body = "<html><body>error</body></html>")
{
    Response response = Response::data(body, "text/html");
    response.status = code;
    return response;
}

// An HTTP/1.1 server that keeps its connections open between answers, as real web servers do;
// also stands in for a proxy, since it answers whatever request line it gets. Counts connections.
class KeepAliveServer
{
public:
    // Listens on any free local port. Each accepted socket deletes itself on disconnect and
    // answers every complete request head on it, one after another, without closing.
    KeepAliveServer()
    {
        m_server.listen(QHostAddress::LocalHost);
        QObject::connect(&m_server, &QTcpServer::newConnection, &m_server, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                ++connections;
                // Each connection gets its own buffer, kept alive by the readyRead lambda that
                // holds a copy of the pointer, so a head split across several reads is joined
                // before it is parsed.
                auto buffer = std::make_shared<QByteArray>();
                QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                    *buffer += socket->readAll();
                    // Loops because one read can hold several pipelined heads; each "\r\n\r\n"
                    // ends one head. Request bodies are not expected and are not skipped.
                    for (qsizetype end; (end = buffer->indexOf("\r\n\r\n")) >= 0;) {
                        const QByteArray head = buffer->first(end);
                        buffer->remove(0, end + 4);
                        requests.append(head);
                        // The request line is the head up to its first CRLF, or the whole head
                        // when it has one line: "GET /a HTTP/1.1\r\nHost: x" gives "GET /a
                        // HTTP/1.1".
                        const QByteArray line =
                            head.first(head.indexOf("\r\n") < 0 ? head.size() : head.indexOf("\r\n"));
                        // Tunnel requests get 403 and a close, so an https target sent through
                        // this server as a proxy ends in a Failed outcome.
                        if (line.startsWith("CONNECT ")) {
                            socket->write("HTTP/1.1 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
                            socket->disconnectFromHost();
                            return;
                        }
                        // Any other request line, origin form or absolute form alike, gets the
                        // same body with a Content-Length and leaves the socket open for the next
                        // request; keepsTheServersConnection depends on that.
                        socket->write("HTTP/1.1 200 OK\r\nContent-Type: " + contentType
                                      + "\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body);
                    }
                });
            }
        });
    }
    QString url(const QByteArray& path) const
    {
        return QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort()) + QString::fromLatin1(path);
    }
    quint16 port() const { return m_server.serverPort(); }

    // Playlist body with a single entry, sent for every path; proxyFromTheEnvironment expects
    // exactly this one entry back.
    QByteArray body = "<asx><entry><ref href=\"http://media.example/1\"/></entry></asx>";
    QByteArray contentType = "video/x-ms-asf";
    // Counts accepted sockets, not requests, so one value for three requests proves the client
    // reused its connection.
    int connections = 0;
    QList<QByteArray> requests; // request heads, in order

private:
    QTcpServer m_server;
};

// Sets an environment variable for one scope.
class ScopedEnv
{
public:
    // Records the old value and whether the variable was set at all, so the destructor can tell an
    // empty-but-set variable from an absent one. Only the pointer to name is stored, so it must
    // outlive the object; callers pass string literals.
    ScopedEnv(const char* name, const QByteArray& value)
        : m_name(name), m_old(qgetenv(name)), m_had(qEnvironmentVariableIsSet(name))
    {
        qputenv(name, value);
    }
    ~ScopedEnv()
    {
        if (m_had)
            qputenv(m_name, m_old);
        else
            qunsetenv(m_name);
    }

private:
    const char* m_name;
    QByteArray m_old;
    bool m_had;
};

// Connects a temporary handler that captures got by reference, waits up to waitMs for one
// emission, then disconnects before got goes out of scope. A timeout is not reported here: the
// default outcome makes the caller's comparisons fail instead.
Outcome resolveOnce(PlaylistResolver& resolver, const QUrl& url)
{
    QList<Outcome> got;
    const auto connection =
        QObject::connect(&resolver, &PlaylistResolver::finished, &resolver, [&](const Outcome& o) { got.append(o); });
    resolver.resolve(url);
    (void)QTest::qWaitFor([&] { return !got.isEmpty(); }, waitMs);
    QObject::disconnect(connection);
    return got.value(0); // a default outcome (failed, no url) when none came
}

QStringList entryStrings(const QList<QList<QUrl>>& entries)
{
    QStringList out;
    for (const QList<QUrl>& entry : entries)
        out += strings(entry).join(u' ');
    return out;
}

} // namespace

// QTest runs the private slots in declaration order, each _data method feeding rows to the slot of
// the same name. Routes added to m_server stay for the tests that follow.
class TestPlaylistResolver : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void outcomes_data();
    void outcomes();
    void liveStreamIsLeftToTheEngine();
    void streamsAreHandedOver_data();
    void streamsAreHandedOver();
    void streamFetchedAheadIsHandedOverOnce();
    void fetchAheadFollowsThePlaylistToItsFirstStream();
    void oversizedPlaylistIsNotReadToTheEnd_data();
    void oversizedPlaylistIsNotReadToTheEnd();
    void boundedInTime_data();
    void boundedInTime();
    void endlessHeadersAreCutOff();
    void onlyTheLastResolveEmits();
    void nextResolveFromTheSlot();
    void playlistsByContent_data();
    void playlistsByContent();
    void keepsTheServersConnection();
    void fetchAhead();
    void proxyFromTheEnvironment_data();
    void proxyFromTheEnvironment();

private:
    QString fill(QString text) const
    {
        return text.replace(QLatin1String("{server}"), m_server.url(""))
            .replace(QLatin1String("{mmsh}"),
                     QString(m_server.url("")).replace(QLatin1String("http:"), QLatin1String("mmsh:")))
            .replace(QLatin1String("{refused}"), m_refusedUrl)
            .replace(QLatin1String("{selfsigned}"), QStringLiteral("https://127.0.0.1:%1").arg(m_tls.serverPort()));
    }

    LocalHttpServer m_server;
    // Address of a local port whose listener has already closed, for the Refused row.
    QString m_refusedUrl;
    // Holds the generated key and certificate files; they are deleted with the test object.
    QTemporaryDir m_dir;
    QSslServer m_tls; // a server with a certificate nobody vouches for
};

// Runs once before any test: checks the shared server, prepares the refused address and the TLS
// listener, and routes every fixed path that outcomes_data names.
void TestPlaylistResolver::initTestCase()
{
    QVERIFY(m_server.isListening());
    {
        // A port that nobody listens on any more.
        QTcpServer gone;
        QVERIFY(gone.listen(QHostAddress::LocalHost));
        m_refusedUrl = QStringLiteral("http://127.0.0.1:%1").arg(gone.serverPort());
    }
    {
        // A throwaway self-signed certificate.
        const QString key = m_dir.filePath(QStringLiteral("key.pem")),
                      cert = m_dir.filePath(QStringLiteral("cert.pem"));
        QProcess openssl;
        openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1",
                                                  "-subj", "/CN=127.0.0.1", "-keyout", key, "-out", cert});
        // Fails the whole test case if the openssl tool is missing or fails, since the Certificate
        // row depends on it.
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        QFile keyFile(key), certFile(cert);
        QVERIFY(keyFile.open(QIODevice::ReadOnly) && certFile.open(QIODevice::ReadOnly));
        QSslConfiguration config = QSslConfiguration::defaultConfiguration();
        config.setPrivateKey(QSslKey(keyFile.readAll(), QSsl::Rsa));
        config.setLocalCertificate(QSslCertificate(certFile.readAll()));
        // QSslServer performs the TLS handshake with this certificate; because nothing vouches for
        // it, the resolver is expected to report Certificate.
        m_tls.setSslConfiguration(config);
        QVERIFY(m_tls.listen(QHostAddress::LocalHost));
    }
    // The first ref is relative, so it resolves against wherever the playlist was actually found:
    // /asx/… gives {server}/asx/live.ts, while the same bytes at /as-html.asx give
    // {server}/live.ts.
    const QByteArray asx =
        "<ASX version=\"3.0\">\r\n<Entry><Ref href=\"live.ts\"/><Ref href=\"mms://media.example/cctv1\"/></Entry>\r\n</ASX>\r\n";
    m_server.route("/asx/cctv1.asx", Response::data(asx, "video/x-ms-asf"));
    // Redirects into /asx/, so the row for /old.asx expects its relative ref resolved against the
    // redirect's target, not the address asked for.
    m_server.route("/old.asx", Response::redirect("/asx/cctv1.asx"));
    m_server.route("/as-html.asx", Response::data(asx, "text/html"));
    m_server.route(
        "/ref.asx",
        Response::data("[Reference]\r\nRef1=http://media.example/a?MSWMExt=.asf\r\nRef2=mmst://media.example/a\r\n",
                       "text/plain"));
    m_server.route("/live.m3u8", Response::data("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg0.ts\n",
                                                "application/vnd.apple.mpegurl"));
    m_server.route("/gone.asx", status(410));
    m_server.route("/forbidden.asx", status(403));
    m_server.route("/broken.asx", status(500));
    m_server.route("/page.html",
                   Response::data("<!DOCTYPE html>\n<html><head><title>x</title></head></html>", "text/html"));
    m_server.route("/page.bin", Response::data("  <html><body>hello</body></html>", "application/octet-stream"));
    m_server.route("/text.asx", Response::data("Service temporarily closed", "text/html; charset=utf-8"));
    m_server.route("/empty.asx", Response::data("", "video/x-ms-asf"));
    m_server.route("/truncated.asx",
                   Response::data("<asx version=\"3.0\"><entry><ref href=\"http://media.exa", "video/x-ms-asf"));
    m_server.route(
        "/half.asx",
        Response::data("<asx><entry><ref href=\"http://media.example/1\"/></entry><entry><ref href=\"http://me",
                       "video/x-ms-asf"));
    Response cut = Response::data(
        "<asx><entry><ref href=\"http://media.example/1\"/></entry><entry><ref href=\"http://media.example/2\"/></entry></asx>",
        "video/x-ms-asf");
    // indexOf("<entry>", 10) skips the first <entry> at position 5 and finds the second; 7
    // characters of "<entry>" plus 11 of "<ref href=\"" reach its URL, and +20 drops the
    // connection two characters into it, so only the first ref is whole.
    cut.dropAfter = cut.body.indexOf("<entry>", 10) + 20;
    m_server.route("/cut.asx", cut);
    Response cutLines =
        Response::data("[Reference]\r\nRef1=http://media.example/1\r\nRef2=http://media.example/2\r\n", "text/plain");
    cutLines.dropAfter = cutLines.body.indexOf("Ref2") + 18;
    m_server.route("/cut-ref.asx", cutLines);
    // All three refs are a file URL, a non-network scheme or a drive path; with nothing playable
    // left the row expects Forbidden.
    m_server.route(
        "/local.asx",
        Response::data("<asx><ref href=\"file:///etc/passwd\"/><ref href=\"lavf://x\"/><ref href=\"C:\\a.wmv\"/></asx>",
                       "video/x-ms-asf"));
    // A redirect may switch the scheme; the row expects the mms target offered as a candidate
    // instead of being fetched.
    m_server.route("/to-mms.asx", Response::redirect("mms://media.example/live"));
    m_server.route("/to-file.asx", Response::redirect("file:///etc/passwd"));
    // Two routes redirecting to each other, for the Loop row.
    m_server.route("/loop-a", Response::redirect("/loop-b"));
    m_server.route("/loop-b", Response::redirect("/loop-a"));
    m_server.route("/self-redirect.asx", Response::redirect("/self-redirect.asx", 301));
    // Routes /hop/0 through /hop/11, each redirecting to the next; /hop/12 is never routed, so the
    // Loop the row expects shows that the resolver stopped following before reaching it.
    for (int hop = 0; hop < 12; ++hop)
        m_server.route("/hop/" + QByteArray::number(hop), Response::redirect("/hop/" + QByteArray::number(hop + 1)));
    {
        // 64 MB of a playlist's worth of spaces, gzipped to some 64 KB.
        QProcess gzip;
        // Piping through the gzip tool gives a small body that inflates to about 64 MiB;
        // waitForBytesWritten after each 1 MiB chunk keeps the pipe from holding it all at once.
        gzip.start(QStringLiteral("gzip"), {"-c"});
        gzip.waitForStarted();
        gzip.write("<asx><entry><ref href=\"http://media.example/1\"/>");
        const QByteArray spaces(1 << 20, ' ');
        for (int i = 0; i < 64; ++i) {
            gzip.write(spaces);
            gzip.waitForBytesWritten();
        }
        gzip.closeWriteChannel();
        QVERIFY(gzip.waitForFinished(60000));
        Response bomb = Response::data(gzip.readAllStandardOutput(), "video/x-ms-asf");
        // The Content-Encoding header is sent although the request never asked for compression;
        // the row expects NotAStream.
        bomb.headers.append(qMakePair(QByteArray("Content-Encoding"), QByteArray("gzip")));
        m_server.route("/bomb.asx", bomb);
    }
    {
        // VLC 3's MMS-over-HTTP output answering a plain GET: its stream header, then it closes.
        Response header = framed(Response::data(QByteArray("$H\x17\x03\0\0\0\0\0\x0c", 10) + QByteArray(64, '\0'),
                                                "application/octet-stream"),
                                 Response::Framing::CloseDelimited);
        header.headers << qMakePair(QByteArray("Server"), QByteArray("Cougar 4.1.0.3921"))
                       << qMakePair(QByteArray("Pragma"), QByteArray("no-cache"))
                       << qMakePair(QByteArray("Pragma"), QByteArray("client-id=29250"))
                       << qMakePair(QByteArray("Pragma"), QByteArray("features=\"broadcast\""));
        m_server.route("/wms/live", header);
        m_server.route("/wms/old", Response::redirect("/wms/live"));
        // Same kind of Server header but a 404 status: the row expects NotFound, not an mmsh
        // candidate.
        Response missing = status(404);
        missing.headers << qMakePair(QByteArray("Server"), QByteArray("Cougar/9.01.01.3814"));
        m_server.route("/wms/missing", missing);
    }
    // A playlist whose only ref is itself; the row expects Loop.
    m_server.route("/me.asx", Response::data("<asx><entry><ref href=\"me.asx\"/></entry></asx>", "video/x-ms-asf"));
    // /me-real.asx names the redirecting address /me-too.asx and a stream; the self-reference is
    // expected to be dropped and /live.ts kept, and no candidate is fetched here.
    m_server.route("/me-too.asx", Response::redirect("/me-real.asx"));
    m_server.route("/me-real.asx",
                   Response::data("<asx><ref href=\"/me-too.asx\"/><ref href=\"/live.ts\"/></asx>", "video/x-ms-asf"));
}

// Each row gives the address, the expected type and failure, and the candidate strings in order,
// with placeholders filled in by fill at run time.
void TestPlaylistResolver::outcomes_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<Outcome::Type>("type");
    QTest::addColumn<PlaybackFailure>("failure");
    QTest::addColumn<QStringList>("candidates");
    const auto playlist = Outcome::Type::Playlist;
    const auto failed = Outcome::Type::Failed;
    const auto stream = Outcome::Type::Stream;
    const auto none = PlaybackFailure::None;
    const QStringList no;

    QTest::newRow("playlist") << "{server}/asx/cctv1.asx" << playlist << none
                              << QStringList{"{server}/asx/live.ts", "mms://media.example/cctv1"};
    QTest::newRow("playlist behind a redirect: relative to where it was found")
        << "{server}/old.asx" << playlist << none << QStringList{"{server}/asx/live.ts", "mms://media.example/cctv1"};
    QTest::newRow("playlist sent as text/html")
        << "{server}/as-html.asx" << playlist << none << QStringList{"{server}/live.ts", "mms://media.example/cctv1"};
    // Its http entries are Windows Media servers' addresses: asked for as MMS over HTTP first.
    QTest::newRow("reference form") << "{server}/ref.asx" << playlist << none
                                    << QStringList{"mmsh://media.example/a?MSWMExt=.asf",
                                                   "http://media.example/a?MSWMExt=.asf", "mmst://media.example/a"};
    QTest::newRow("playlist cut off by the server: whole refs stand")
        << "{server}/cut.asx" << playlist << none << QStringList{"http://media.example/1"};
    // Only Ref1 survives the cut, and as an http entry it yields an mmsh alternative ahead of
    // itself.
    QTest::newRow("reference form cut off mid-line") << "{server}/cut-ref.asx" << playlist << none
                                                     << QStringList{"mmsh://media.example/1", "http://media.example/1"};
    QTest::newRow("MMS-over-HTTP server: played as such")
        << "{server}/wms/live" << playlist << none << QStringList{"{mmsh}/wms/live"};
    QTest::newRow("MMS-over-HTTP server behind a redirect: where it was found")
        << "{server}/wms/old" << playlist << none << QStringList{"{mmsh}/wms/live"};
    QTest::newRow("MMS-over-HTTP server: 404") << "{server}/wms/missing" << failed << PlaybackFailure::NotFound << no;
    // The second entry's URL is cut off mid-string by the body's end; only the first ref is
    // expected back.
    QTest::newRow("truncated after one ref")
        << "{server}/half.asx" << playlist << none << QStringList{"http://media.example/1"};
    QTest::newRow("names itself and a stream")
        << "{server}/me-too.asx" << playlist << none << QStringList{"{server}/live.ts"};
    QTest::newRow("redirect to a stream of another scheme")
        << "{server}/to-mms.asx" << playlist << none << QStringList{"mms://media.example/live"};
    QTest::newRow("redirect to a local file") << "{server}/to-file.asx" << failed << PlaybackFailure::Forbidden << no;
    // Live-streaming indexes and rtsp are not resolved here: Stream with no candidates.
    QTest::newRow("hls goes to the engine") << "{server}/live.m3u8" << stream << none << no;
    QTest::newRow("rtsp goes to the engine") << "rtsp://media.example/live" << stream << none << no;

    QTest::newRow("refused") << "{refused}/a.asx" << failed << PlaybackFailure::Refused << no;
    // The .invalid top-level name is reserved and never resolves, so this row reaches HostNotFound
    // without any network.
    QTest::newRow("host not found") << "http://nothing.invalid/a.asx" << failed << PlaybackFailure::HostNotFound << no;
    QTest::newRow("404") << "{server}/missing.asx" << failed << PlaybackFailure::NotFound << no;
    QTest::newRow("410") << "{server}/gone.asx" << failed << PlaybackFailure::NotFound << no;
    // 403 is grouped with 404 and 410 as NotFound, while 500 becomes Other.
    QTest::newRow("403") << "{server}/forbidden.asx" << failed << PlaybackFailure::NotFound << no;
    QTest::newRow("500") << "{server}/broken.asx" << failed << PlaybackFailure::Other << no;
    QTest::newRow("html page") << "{server}/page.html" << failed << PlaybackFailure::NotAStream << no;
    QTest::newRow("html bytes, binary type") << "{server}/page.bin" << failed << PlaybackFailure::NotAStream << no;
    QTest::newRow("text sent as text/html") << "{server}/text.asx" << failed << PlaybackFailure::NotAStream << no;
    QTest::newRow("empty body") << "{server}/empty.asx" << failed << PlaybackFailure::NotAStream << no;
    QTest::newRow("truncated before any ref")
        << "{server}/truncated.asx" << failed << PlaybackFailure::NotAStream << no;
    QTest::newRow("refs to local files only") << "{server}/local.asx" << failed << PlaybackFailure::Forbidden << no;
    QTest::newRow("local file given directly") << "file:///etc/passwd" << failed << PlaybackFailure::Forbidden << no;
    QTest::newRow("redirect loop") << "{server}/loop-a" << failed << PlaybackFailure::Loop << no;
    QTest::newRow("redirect to itself") << "{server}/self-redirect.asx" << failed << PlaybackFailure::Loop << no;
    QTest::newRow("too many redirects") << "{server}/hop/0" << failed << PlaybackFailure::Loop << no;
    QTest::newRow("self-signed certificate") << "{selfsigned}/a.asx" << failed << PlaybackFailure::Certificate << no;
    QTest::newRow("compressed although not asked: a gzip bomb")
        << "{server}/bomb.asx" << failed << PlaybackFailure::NotAStream << no;
    QTest::newRow("playlist naming only itself") << "{server}/me.asx" << failed << PlaybackFailure::Loop << no;
}

// Resolves one row and checks that the outcome never arrives from inside resolve(), that busy()
// spans the whole wait, and that outcome.url is the address asked for, even behind redirects.
void TestPlaylistResolver::outcomes()
{
    QFETCH(QString, url);
    QFETCH(Outcome::Type, type);
    QFETCH(PlaybackFailure, failure);
    QFETCH(QStringList, candidates);
    // Candidates carry the same placeholders as the url column and are filled in the same way.
    for (QString& candidate : candidates)
        candidate = fill(candidate);

    PlaylistResolver resolver;
    Recorder recorder(resolver);
    const QUrl target(fill(url));
    resolver.resolve(target);
    QVERIFY(resolver.busy());
    QVERIFY(recorder.outcomes.isEmpty()); // never from inside resolve()
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 1, waitMs);
    const Outcome& outcome = recorder.outcomes.first();
    QVERIFY2(outcome.type == type && outcome.failure == failure, qPrintable(outcome.detail));
    QCOMPARE(outcome.url, target);
    QCOMPARE(strings(outcome.candidates), candidates);
    QVERIFY(!resolver.busy());
}

// The engine opens a stream on its own: the resolver only looks at its first bytes and lets go.
void TestPlaylistResolver::liveStreamIsLeftToTheEngine()
{
    // Sends a little, then holds the connection open as a live source does between packets.
    m_server.route("/live.ts", withStall(Response::generated(qint64(1) << 30, "video/mp2t"), 256 * 1024));
    // The server would send 1 GiB but stalls after 256 KiB; an outcome plus zero open connections
    // shows the resolver decided from the first bytes and closed its connection.
    PlaylistResolver resolver;
    Recorder recorder(resolver);
    const QUrl url(m_server.url("/live.ts"));
    resolver.resolve(url);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 1, waitMs);
    QCOMPARE(recorder.outcomes.first().type, Outcome::Type::Stream);
    QCOMPARE(recorder.outcomes.first().url, url);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);

    // A source that has sent its head but no byte yet: its type alone decides, long before the
    // resolver's time is up.
    m_server.route("/quiet.ts", withStall(Response::generated(qint64(1) << 30, "video/mp2t"), 0));
    // With a 60 s timeout and a 20 s wait, an outcome can only come from the content type, never
    // from the timeout.
    PlaylistResolver::Limits limits;
    limits.timeoutMs = 60000;
    resolver.setLimits(limits);
    resolver.resolve(QUrl(m_server.url("/quiet.ts")));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 2, waitMs);
    QCOMPARE(recorder.outcomes.last().type, Outcome::Type::Stream);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);
}

namespace {

// Reads `size` bytes of a handed-over answer on a thread of its own, as the engine does, while
// the test's event loop moves the answer into the buffer.
QByteArray readOnAnotherThread(const std::shared_ptr<StreamBuffer>& buffer, qsizetype size)
{
    // got is touched only by the reader until join; done is atomic because the main thread polls
    // it. Reading stops on the first read of zero or less, so the result may be shorter than size,
    // and callers' byte comparisons then fail.
    QByteArray got;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        char chunk[4096];
        while (got.size() < size) {
            // Reads at most the 4096-byte chunk or what is still missing: for 600 KiB that is
            // exactly 150 full chunks.
            const qint64 n = buffer->read(chunk, std::min<qint64>(sizeof chunk, size - got.size()));
            if (n <= 0)
                break;
            got.append(chunk, n);
        }
        done = true;
    });
    // Ends by itself: a read that gets nothing gives up after the buffer's read timeout.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    reader.join();
    return got;
}

} // namespace

// A stream the engine can read from our answer gets it, first bytes and all, so it is asked for
// once; what the engine must open itself is let go as before.
void TestPlaylistResolver::streamsAreHandedOver_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::addColumn<Response>("response");
    QTest::addColumn<bool>("handedOver");
    // A 1 GiB close-delimited body, long enough to behave as a live source for the whole test.
    const auto live = [](const QByteArray& type) {
        return framed(Response::generated(qint64(1) << 30, type), Response::Framing::CloseDelimited);
    };
    Response icy = live("video/mp2t");
    icy.headers.append(qMakePair(QByteArray("icy-name"), QByteArray("Radio")));
    Response index = framed(
        Response::data("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg0.ts\n", "application/vnd.apple.mpegurl"),
        Response::Framing::CloseDelimited);
    QTest::newRow("live TS, no length") << QByteArray("/h-live.ts") << live("video/mp2t") << true;
    QTest::newRow("live, chunked") << QByteArray(
        "/h-chunked.ts") << framed(Response::generated(qint64(1) << 30, "video/x-flv"), Response::Framing::Chunked)
                                   << true;
    QTest::newRow("untyped: told by its bytes, sniffed bytes kept")
        << QByteArray("/h-untyped") << live("application/octet-stream") << true;
    QTest::newRow("a file of declared length: the engine seeks in it")
        << QByteArray("/h-file.ts") << Response::generated(1 << 20, "video/mp2t") << false;
    QTest::newRow("sound: the engine asks for its titles") << QByteArray("/h-radio") << live("audio/mpeg") << false;
    QTest::newRow("ICY server, any type") << QByteArray("/h-icy") << icy << false;
    QTest::newRow("live index: relative segments") << QByteArray("/h-index.m3u8") << index << false;
}

// Each path is reached through a redirect at /h-hop<path>, so the handed-over stream's url() is
// the redirect's target while outcome.url stays the address asked for.
void TestPlaylistResolver::streamsAreHandedOver()
{
    QFETCH(QByteArray, path);
    QFETCH(Response, response);
    QFETCH(bool, handedOver);
    m_server.route(path, response);
    m_server.route("/h-hop" + path, Response::redirect(path));
    PlaylistResolver resolver;
    Outcome outcome = resolveOnce(resolver, QUrl(m_server.url("/h-hop" + path)));
    QCOMPARE(outcome.type, Outcome::Type::Stream);
    QCOMPARE(outcome.url, QUrl(m_server.url("/h-hop" + path))); // the address asked for
    QCOMPARE(bool(outcome.stream), handedOver);
    if (handedOver) {
        QCOMPARE(outcome.stream->url(), QUrl(m_server.url(path))); // where the answer came from
        const qsizetype size = 600 * 1024; // more than the buffer holds: the answer waited in between
        QVERIFY(readOnAnotherThread(outcome.stream->buffer(), size) == LocalHttpServer::generatedBytes(0, size));
        // One request proves the engine reads the resolver's own answer, first bytes included,
        // rather than asking again.
        QCOMPARE(m_server.requestCount(path), 1);
        // While the handle lives, the answer's connection stays open.
        QVERIFY(m_server.openConnections() > 0);
    }
    // Dropping the handle (or never having one) closes the connection.
    outcome.stream.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);
}

// A stream selected before the click keeps its answer open for it, bounded in time; the click
// then asks nobody.
void TestPlaylistResolver::streamFetchedAheadIsHandedOverOnce()
{
    // Checks three cases in turn: a held answer taken by the click, a held answer that expires
    // first, and a held answer dropped when the selection moves.
    m_server.route("/ahead.ts",
                   framed(Response::generated(qint64(1) << 30, "video/mp2t"), Response::Framing::CloseDelimited));
    const QUrl url(m_server.url("/ahead.ts"));
    PlaylistResolver resolver;
    resolver.prefetch(url);
    QTRY_VERIFY_WITH_TIMEOUT(resolver.prefetchReady(), waitMs);
    // Held, not played nor read beyond the buffer: the server waits.
    Outcome outcome = resolveOnce(resolver, url);
    QVERIFY(outcome.stream);
    // The count is 1 after prefetch and click, so the click took the held answer.
    QCOMPARE(m_server.requestCount("/ahead.ts"), 1);
    QVERIFY(readOnAnotherThread(outcome.stream->buffer(), 4096) == LocalHttpServer::generatedBytes(0, 4096));
    outcome.stream.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);

    // Not clicked in time: the answer is let go, and the click asks again.
    PlaylistResolver::Limits limits;
    // With 50 ms of freshness the held answer is dropped soon after it arrives: prefetched()
    // empties and the count reaches 2; the click then asks again, making 3.
    limits.aheadStreamFreshMs = 50;
    resolver.setLimits(limits);
    resolver.prefetch(url);
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount("/ahead.ts") == 2 && resolver.prefetched().isEmpty(), waitMs);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);
    QVERIFY(resolveOnce(resolver, url).stream);
    QCOMPARE(m_server.requestCount("/ahead.ts"), 3);

    // The selection moves: the held answer closes.
    limits.aheadStreamFreshMs = 60000;
    resolver.setLimits(limits);
    resolver.prefetch(url);
    QTRY_VERIFY_WITH_TIMEOUT(resolver.prefetchReady(), waitMs);
    // An empty URL clears the selection, which must close the held answer.
    resolver.prefetch(QUrl());
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);
}

// A playlist selected before the click has its first stream asked for as well: neither the click
// nor the step from the playlist to its stream asks anybody. Only the first stream, and only one
// level deep; moving on lets both go.
void TestPlaylistResolver::fetchAheadFollowsThePlaylistToItsFirstStream()
{
    // /chain/a.asx lists first.ts then second.ts, and inner.asx lists second.ts; second.ts must
    // never be asked for, since only a playlist's first entry is fetched ahead.
    const auto live = framed(Response::generated(qint64(1) << 30, "video/mp2t"), Response::Framing::CloseDelimited);
    m_server.route("/chain/first.ts", live);
    m_server.route("/chain/second.ts", live);
    m_server.route(
        "/chain/inner.asx",
        Response::data("<asx><entry><ref href=\"" + m_server.url("/chain/second.ts").toUtf8() + "\"/></entry></asx>",
                       "video/x-ms-asf"));
    const QUrl list(m_server.url("/chain/a.asx")), first(m_server.url("/chain/first.ts"));
    m_server.route("/chain/a.asx",
                   Response::data("<asx><entry><ref href=\"" + first.toEncoded() + "\"/></entry><entry><ref href=\""
                                      + m_server.url("/chain/second.ts").toUtf8() + "\"/></entry></asx>",
                                  "video/x-ms-asf"));
    PlaylistResolver resolver;
    resolver.prefetch(list);
    // One open connection is the held stream: the playlist's own connection is expected closed by
    // then.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount("/chain/first.ts") == 1 && m_server.openConnections() == 1, waitMs);
    QCOMPARE(resolver.prefetchedStream(), first);

    const Outcome playlist = resolveOnce(resolver, list);
    QCOMPARE(playlist.type, Outcome::Type::Playlist);
    QCOMPARE(playlist.candidates.value(0), first);
    Outcome stream = resolveOnce(resolver, first);
    QCOMPARE(stream.type, Outcome::Type::Stream);
    QVERIFY(stream.stream);
    QCOMPARE(m_server.requestCount("/chain/a.asx"), 1);
    QCOMPARE(m_server.requestCount("/chain/first.ts"), 1);
    QCOMPARE(m_server.requestCount("/chain/second.ts"), 0);
    QVERIFY(readOnAnotherThread(stream.stream->buffer(), 4096) == LocalHttpServer::generatedBytes(0, 4096));
    stream.stream.reset();
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);

    // The selection moves before the click: the stream's held answer closes with the playlist.
    resolver.prefetch(list);
    // The first held answer was used up by the click above, so selecting the playlist again asks
    // for first.ts a second time.
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount("/chain/first.ts") == 2 && m_server.openConnections() == 1, waitMs);
    resolver.prefetch(QUrl());
    QVERIFY(resolver.prefetchedStream().isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);

    // A playlist naming another playlist first: that one is fetched ahead, what it names is not.
    m_server.route(
        "/chain/outer.asx",
        Response::data("<asx><entry><ref href=\"" + m_server.url("/chain/inner.asx").toUtf8() + "\"/></entry></asx>",
                       "video/x-ms-asf"));
    // The first entry is itself a playlist: it is fetched, and the 200 ms wait gives any wrongly
    // followed request for second.ts time to show up.
    resolver.prefetch(QUrl(m_server.url("/chain/outer.asx")));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("/chain/inner.asx"), 1, waitMs);
    QTest::qWait(200);
    QCOMPARE(m_server.requestCount("/chain/second.ts"), 0);
    QCOMPARE(m_server.openConnections(), 0);
}

// The same oversized body is tried under each way of marking its end.
void TestPlaylistResolver::oversizedPlaylistIsNotReadToTheEnd_data()
{
    QTest::addColumn<Response::Framing>("framing");
    QTest::newRow("declared length") << Response::Framing::ContentLength;
    QTest::newRow("chunked") << Response::Framing::Chunked;
    QTest::newRow("until close") << Response::Framing::CloseDelimited;
}

// Several MiB behind a playlist header. The server holds back the last MiB and keeps the
// connection open: a resolver that wanted all of it would wait for ever, so an answer at all
// shows it stopped at the limit.
void TestPlaylistResolver::oversizedPlaylistIsNotReadToTheEnd()
{
    // The body is about 4 MiB of spaces after one entry; the server stalls after 3 MiB, past the 1
    // MiB limit, and the 10-minute timeout cannot fire within waitMs, so only the size cap can
    // produce the TooLarge outcome.
    QFETCH(Response::Framing, framing);
    const QByteArray body = "<asx version=\"3.0\"><entry><ref href=\"http://media.example/1\"/></entry>\n"
                            + QByteArray(4 << 20, ' ') + "</asx>";
    m_server.route("/huge.asx", withStall(framed(Response::data(body, "video/x-ms-asf"), framing), 3 << 20));
    PlaylistResolver resolver;
    PlaylistResolver::Limits limits;
    limits.maxPlaylistBytes = 1 << 20;
    limits.timeoutMs = 10 * 60 * 1000;
    resolver.setLimits(limits);
    Recorder recorder(resolver);
    resolver.resolve(QUrl(m_server.url("/huge.asx")));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 1, waitMs);
    QCOMPARE(recorder.outcomes.first().failure, PlaybackFailure::TooLarge);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);
}

void TestPlaylistResolver::boundedInTime_data()
{
    QTest::addColumn<QByteArray>("path");
    QTest::newRow("accepts and never answers") << QByteArray();
    QTest::newRow("headers, then nothing") << QByteArray("/stalled.asx");
    QTest::newRow("a playlist that trickles for ever") << QByteArray("/trickle.asx");
}

// With a 500 ms limit each case must end as TimedOut. The trickle sends 16 bytes every 50 ms, 320
// B/s, so its 64 KiB would take about 205 s: the limit has to bound the whole fetch, not just idle
// gaps.
void TestPlaylistResolver::boundedInTime()
{
    QFETCH(QByteArray, path);
    // Listening is enough for the kernel to complete connections; nextPendingConnection is never
    // called, so no request is ever read.
    QTcpServer silent; // the kernel accepts; nobody reads or answers
    QString url;
    if (path.isEmpty()) {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/a.asx").arg(silent.serverPort());
    } else {
        m_server.route(
            "/stalled.asx",
            withStall(Response::data("<asx><entry><ref href=\"http://media.example/1\"/>", "video/x-ms-asf"), 0));
        Response trickle =
            Response::data("<asx><entry><ref href=\"http://media.example/1\"/></entry>" + QByteArray(64 * 1024, ' '),
                           "video/x-ms-asf");
        trickle.pieceSize = 16;
        trickle.pieceDelayMs = 50;
        m_server.route("/trickle.asx", trickle);
        url = m_server.url(path);
    }
    PlaylistResolver resolver;
    PlaylistResolver::Limits limits;
    limits.timeoutMs = 500;
    resolver.setLimits(limits);
    Recorder recorder(resolver);
    resolver.resolve(QUrl(url));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 1, waitMs);
    QCOMPARE(recorder.outcomes.first().failure, PlaybackFailure::TimedOut);
    // Only LocalHttpServer counts connections, so the check is skipped for the silent listener.
    if (!path.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);
}

// A hostile server: a status line, then header lines for as long as the client listens.
class EndlessHeaders : public QObject
{
public:
    // On each connection writes a status line and one header and starts a 1 ms timer; only the
    // latest socket is kept.
    EndlessHeaders()
    {
        m_server.listen(QHostAddress::LocalHost);
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = m_server.nextPendingConnection()) {
                m_socket = s;
                s->write("HTTP/1.1 200 OK\r\nContent-Type: video/x-ms-asf\r\n");
                m_pump.start(1);
            }
        });
        // Adds 2000 header lines of roughly 45 bytes, about 90 KB, whenever less than 256 KiB is
        // queued, so the flood never ends but memory stays bounded; the timer stops once the
        // socket is gone or disconnected.
        connect(&m_pump, &QTimer::timeout, this, [this] {
            if (!m_socket || m_socket->state() != QAbstractSocket::ConnectedState) {
                m_pump.stop();
                return;
            }
            if (m_socket->bytesToWrite() < 256 * 1024) {
                QByteArray lines;
                for (int i = 0; i < 2000; ++i)
                    lines += "X-Filler-" + QByteArray::number(m_sent++) + ": aaaaaaaaaaaaaaaaaaaaaaaa\r\n";
                m_socket->write(lines);
            }
        });
    }
    QString url() const { return QStringLiteral("http://127.0.0.1:%1/a.asx").arg(m_server.serverPort()); }
    // Whether the client has let go of the connection.
    bool clientGone() const { return m_socket && m_socket->state() != QAbstractSocket::ConnectedState; }
    bool connected() const { return m_socket != nullptr; }

private:
    QTcpServer m_server;
    // QPointer turns null if the socket is deleted, so the timer and clientGone never touch a
    // freed socket.
    QPointer<QTcpSocket> m_socket;
    QTimer m_pump;
    qint64 m_sent = 0;
};

// Headers without end are cut off at the cap, not by the clock: the connection really closes,
// and the next request gets through at once.
void TestPlaylistResolver::endlessHeadersAreCutOff()
{
    // Expects TooLarge rather than TimedOut, the connection closed within 1 s, and a next resolve
    // served within 5 s.
    EndlessHeaders hostile;
    PlaylistResolver resolver;
    Recorder recorder(resolver);
    resolver.resolve(QUrl(hostile.url()));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 1, waitMs);
    QVERIFY(hostile.connected());
    QVERIFY2(recorder.outcomes.first().failure == PlaybackFailure::TooLarge,
             qPrintable(recorder.outcomes.first().detail));
    QTRY_VERIFY_WITH_TIMEOUT(hostile.clientGone(), 1000);

    resolver.resolve(QUrl(m_server.url("/asx/cctv1.asx")));
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 2, 5000);
    QCOMPARE(recorder.outcomes.last().type, Outcome::Type::Playlist);
}

// Rapid clicking: every resolve replaces the one before; a cancelled one never speaks, even when
// its answer arrives afterwards.
void TestPlaylistResolver::onlyTheLastResolveEmits()
{
    // 8 bytes every 10 ms keeps each answer in flight long enough for later resolves to overtake
    // it.
    Response slow = Response::data("<asx><ref href=\"http://media.example/slow\"/></asx>", "video/x-ms-asf");
    slow.pieceSize = 8;
    slow.pieceDelayMs = 10;
    m_server.route("/slow.asx", slow);
    PlaylistResolver resolver;
    Recorder recorder(resolver);
    QUrl last;
    // Twenty distinct query strings make every request's URL different, so the outcome's url shows
    // which resolve spoke.
    for (int i = 0; i < 20; ++i) {
        last = QUrl(m_server.url("/slow.asx?click=" + QByteArray::number(i)));
        resolver.resolve(last);
        if (i % 5 == 4)
            QCoreApplication::processEvents(); // let some of them reach the server
    }
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 1, waitMs);
    QCOMPARE(recorder.outcomes.first().url, last);
    QCOMPARE(strings(recorder.outcomes.first().candidates), QStringList{"http://media.example/slow"});

    // Its answer takes seconds to arrive in full: it comes in after the cancel.
    Response late =
        Response::data("<asx><ref href=\"http://media.example/late\"/></asx>" + QByteArray(400, ' '), "video/x-ms-asf");
    late.pieceSize = 8;
    late.pieceDelayMs = 100;
    m_server.route("/late.asx", late);
    resolver.resolve(QUrl(m_server.url("/late.asx")));
    QTRY_COMPARE_WITH_TIMEOUT(m_server.requestCount("/late.asx"), 1, waitMs);
    resolver.cancel();
    QVERIFY(!resolver.busy());
    // Every connection over, the cancelled one included: nothing more may have been said.
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);
    // Flushes any queued emission before the final count, so a late signal would be caught.
    QCoreApplication::processEvents();
    QCOMPARE(recorder.outcomes.size(), 1);
}

// The player tries the next candidate from its slot: the resolver must be ready for it.
void TestPlaylistResolver::nextResolveFromTheSlot()
{
    PlaylistResolver resolver;
    QList<Outcome> outcomes;
    const QUrl first(m_server.url("/missing.asx"));
    const QUrl second(m_server.url("/asx/cctv1.asx"));
    // Calls resolve() from inside the finished handler after the first outcome, a 404, and expects
    // the second to complete normally.
    connect(&resolver, &PlaylistResolver::finished, this, [&](const Outcome& outcome) {
        outcomes.append(outcome);
        if (outcomes.size() == 1)
            resolver.resolve(second);
    });
    resolver.resolve(first);
    QTRY_COMPARE_WITH_TIMEOUT(outcomes.size(), 2, waitMs);
    QCOMPARE(outcomes[0].url, first);
    QCOMPARE(outcomes[1].url, second);
    QCOMPARE(outcomes[1].type, Outcome::Type::Playlist);
    QVERIFY(!resolver.busy());
}

// Whatever type the server gives: the content decides. Entries keep their alternatives together.
void TestPlaylistResolver::playlistsByContent_data()
{
    // Each row serves body under contentType at one path; entries lists each entry's alternatives
    // joined by spaces.
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<Outcome::Type>("type");
    QTest::addColumn<QStringList>("entries");
    const auto playlist = Outcome::Type::Playlist;
    QTest::newRow("m3u as text/html") << QByteArray("#EXTM3U\r\n#EXTINF:-1,R\r\nhttp://media.example/r.mp3\r\n")
                                      << QByteArray("text/html") << playlist
                                      << QStringList{"http://media.example/r.mp3"};
    QTest::newRow("pls as text/html") << QByteArray("[playlist]\nFile1=http://a.example/x\nFile2=http://b.example/x\n")
                                      << QByteArray("text/html; charset=iso-8859-1") << playlist
                                      << QStringList{"http://a.example/x", "http://b.example/x"};
    QTest::newRow("pls as audio/x-scpls")
        << QByteArray("[playlist]\nFile1=http://a.example/x\n") << QByteArray("audio/x-scpls") << playlist
        << QStringList{"http://a.example/x"};
    QTest::newRow("m3u as audio/x-mpegurl") << QByteArray("mms://a.example/1\n") << QByteArray("audio/x-mpegurl")
                                            << playlist << QStringList{"mms://a.example/1"};
    QTest::newRow("intro and live entry as application/octet-stream")
        << QByteArray("<asx><entry><ref href=\"http://a.example/intro.wmv\"/></entry>"
                      "<entry><ref href=\"mms://a.example/live\"/><ref href=\"http://a.example/live\"/></entry></asx>")
        << QByteArray("application/octet-stream") << playlist
        << QStringList{"http://a.example/intro.wmv", "mms://a.example/live http://a.example/live"};
    // Only the charset parameter tells the decoder the bytes are GBK; the expected string comes
    // from QUrl so its percent-encoding matches the resolver's.
    QTest::newRow("gbk named only by the answer's charset")
        << QByteArray(QStringEncoder("GBK")(QStringLiteral("<asx><ref href=\"http://a.example/中文台\"/></asx>")))
        << QByteArray("video/x-ms-asf; charset=GBK") << playlist
        << QStringList{QUrl(QStringLiteral("http://a.example/中文台")).toString()};
    // Same body as a live index: sent as text/html it must still go to the engine as Stream with
    // no entries.
    QTest::newRow("live-streaming index as text/html goes to the engine")
        << QByteArray("#EXTM3U\n#EXT-X-TARGETDURATION:2\n#EXTINF:2,\nseg0.ts\n") << QByteArray("text/html")
        << Outcome::Type::Stream << QStringList{};
}

void TestPlaylistResolver::playlistsByContent()
{
    QFETCH(QByteArray, body);
    QFETCH(QByteArray, contentType);
    QFETCH(Outcome::Type, type);
    QFETCH(QStringList, entries);
    // The same path is re-routed for every row, replacing the previous body.
    m_server.route("/by-content", Response::data(body, contentType));
    PlaylistResolver resolver;
    const Outcome outcome = resolveOnce(resolver, QUrl(m_server.url("/by-content")));
    QVERIFY2(outcome.type == type, qPrintable(outcome.detail));
    QCOMPARE(entryStrings(outcome.entries), entries);
}

// Clicks on one server's playlists go over one connection, looked up and opened once.
void TestPlaylistResolver::keepsTheServersConnection()
{
    // Three different playlist paths on one KeepAliveServer: one accepted connection proves reuse,
    // and the first request must not ask for a close.
    KeepAliveServer server;
    PlaylistResolver resolver;
    for (int click = 0; click < 3; ++click) {
        const Outcome outcome =
            resolveOnce(resolver, QUrl(server.url("/asx/cctv/" + QByteArray::number(click) + ".asx")));
        QCOMPARE(outcome.type, Outcome::Type::Playlist);
    }
    QCOMPARE(server.requests.size(), 3);
    QCOMPARE(server.connections, 1);
    QVERIFY(!server.requests.first().contains("Connection: close"));

    // A server that closes after every answer (the test server does): a new connection each time,
    // and none of them stays open on our side.
    for (int click = 0; click < 2; ++click)
        QCOMPARE(resolveOnce(resolver, QUrl(m_server.url("/asx/cctv1.asx"))).type, Outcome::Type::Playlist);
    QTRY_COMPARE_WITH_TIMEOUT(m_server.openConnections(), 0, waitMs);
}

// The selected channel's playlist is fetched before the click; the click then asks nobody.
void TestPlaylistResolver::fetchAhead()
{
    // Walks through fetch ahead on a KeepAliveServer, counting request heads after each step.
    KeepAliveServer server;
    PlaylistResolver resolver;
    Recorder recorder(resolver);
    const QUrl a(server.url("/asx/a.asx")), b(server.url("/asx/b.asx"));

    resolver.prefetch(a);
    QTRY_COMPARE_WITH_TIMEOUT(server.requests.size(), 1, waitMs);
    QTRY_VERIFY_WITH_TIMEOUT(resolver.prefetchReady(), waitMs);
    QCOMPARE(resolver.prefetched(), a);
    QVERIFY(recorder.outcomes.isEmpty()); // never reported by itself
    QVERIFY(!resolver.busy());

    // Served from the fetch ahead: no new request, and the outcome still arrives only after
    // resolve() returns.
    resolver.resolve(a);
    QVERIFY(recorder.outcomes.isEmpty()); // not from inside resolve()
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 1, waitMs);
    QCOMPARE(recorder.outcomes.first().type, Outcome::Type::Playlist);
    QCOMPARE(server.requests.size(), 1);      // the click asked nobody
    QVERIFY(resolver.prefetched().isEmpty()); // used up

    // The same channel again is fetched anew.
    resolveOnce(resolver, a);
    QCOMPARE(server.requests.size(), 2);

    // The selection moves: what was fetched ahead for a is dropped, one channel at a time.
    resolver.prefetch(a);
    resolver.prefetch(b);
    QCOMPARE(resolver.prefetched(), b);
    QTRY_VERIFY_WITH_TIMEOUT(server.requests.size() >= 3, waitMs);
    resolveOnce(resolver, a);
    QVERIFY(server.requests.last().startsWith("GET /asx/a.asx"));

    // A click while the fetch ahead is under way takes it over: one request, one outcome.
    const int before = int(server.requests.size());
    recorder.outcomes.clear();
    // No events run between these calls, so b's request never leaves; resolve(a) adopts a's fetch
    // in flight, and the 50 ms wait shows no second outcome follows.
    resolver.prefetch(b);
    resolver.prefetch(a);
    resolver.resolve(a);
    QTRY_COMPARE_WITH_TIMEOUT(recorder.outcomes.size(), 1, waitMs);
    QTest::qWait(50);
    QCOMPARE(recorder.outcomes.size(), 1);
    QCOMPARE(server.requests.size() - before, 1); // b was dropped before it left
    QVERIFY(server.requests.last().startsWith("GET /asx/a.asx"));

    // A failure is not kept, and an outcome too old is not used.
    resolver.prefetch(QUrl(m_server.url("/missing-ahead.asx")));
    QTRY_VERIFY_WITH_TIMEOUT(m_server.requestCount("/missing-ahead.asx") == 1 && resolver.prefetched().isEmpty(),
                             waitMs);
    PlaylistResolver::Limits limits;
    // With zero freshness the result is stale at the click: prefetchReady() still turns true after
    // one request, but resolve fetches again, making fetched + 1.
    limits.aheadFreshMs = 0;
    resolver.setLimits(limits);
    const int fetched = int(server.requests.size()) + 1;
    resolver.prefetch(a);
    QTRY_VERIFY_WITH_TIMEOUT(resolver.prefetchReady(), waitMs);
    QCOMPARE(server.requests.size(), fetched);
    resolveOnce(resolver, a);
    QCOMPARE(server.requests.size(), fetched + 1);
}

// Playlists go through the proxy the engine would use for streams.
void TestPlaylistResolver::proxyFromTheEnvironment_data()
{
    QTest::addColumn<QString>("target");
    QTest::addColumn<QByteArray>("noProxy");
    QTest::addColumn<QByteArray>("proxyLine"); // the request line the proxy gets; empty: it gets none
    // A proxied plain-http request must carry the full target URL in its request line.
    QTest::newRow("http through the proxy, absolute form")
        << "http://tv.example/asx/cctv/cctv1.asx?x=1" << QByteArray()
        << QByteArray("GET http://tv.example/asx/cctv/cctv1.asx?x=1 HTTP/1.1");
    // A no_proxy naming some other host leaves this one proxied, and the non-default port stays in
    // the absolute form.
    QTest::newRow("port kept in the absolute form") << "http://tv.example:8080/a.asx" << QByteArray("other.example")
                                                    << QByteArray("GET http://tv.example:8080/a.asx HTTP/1.1");
    // https goes through a CONNECT tunnel with the default port 443 spelled out.
    QTest::newRow("https through a tunnel")
        << "https://tv.example/a.asx" << QByteArray() << QByteArray("CONNECT tv.example:443 HTTP/1.1");
    // {port} becomes the direct server's port, so a bypassed request can actually be answered.
    QTest::newRow("no_proxy names the host")
        << "http://127.0.0.1:{port}/asx/x.asx" << QByteArray("localhost,127.0.0.1") << QByteArray();
    QTest::newRow("no_proxy names the domain") << "http://tv.example/a.asx" << QByteArray(".example") << QByteArray();
    QTest::newRow("no_proxy star") << "http://tv.example/a.asx" << QByteArray("*") << QByteArray();
}

// Two KeepAliveServers: one is set as the proxy, the other answers bypassed requests directly.
// http_proxy is given with a scheme and https_proxy without one, so both forms must be read;
// ScopedEnv restores all three variables after each row.
void TestPlaylistResolver::proxyFromTheEnvironment()
{
    QFETCH(QString, target);
    QFETCH(QByteArray, noProxy);
    QFETCH(QByteArray, proxyLine);
    KeepAliveServer proxy;
    KeepAliveServer direct;
    target.replace(QLatin1String("{port}"), QString::number(direct.port()));
    const ScopedEnv http("http_proxy", "http://127.0.0.1:" + QByteArray::number(proxy.port()));
    const ScopedEnv https("https_proxy", "127.0.0.1:" + QByteArray::number(proxy.port()));
    const ScopedEnv bypass("no_proxy", noProxy);
    PlaylistResolver resolver;
    const Outcome outcome = resolveOnce(resolver, QUrl(target));
    if (proxyLine.isEmpty()) {
        QVERIFY(proxy.requests.isEmpty());
        if (target.contains(QLatin1String("127.0.0.1")))
            QCOMPARE(outcome.type, Outcome::Type::Playlist);
        else
            QCOMPARE(outcome.failure, PlaybackFailure::HostNotFound); // looked up here, not by the proxy
        return;
    }
    QTRY_VERIFY_WITH_TIMEOUT(!proxy.requests.isEmpty(), waitMs);
    // Compares only the request line of the first head the proxy received.
    QCOMPARE(proxy.requests.first().first(proxy.requests.first().indexOf("\r\n")), proxyLine);
    // A proxied GET is answered with KeepAliveServer's default body, whose single entry is
    // expected back.
    if (proxyLine.startsWith("GET")) {
        QCOMPARE(outcome.type, Outcome::Type::Playlist);
        QCOMPARE(entryStrings(outcome.entries), QStringList{"http://media.example/1"});
    } else {
        QCOMPARE(outcome.type, Outcome::Type::Failed); // the stand-in proxy refuses tunnels
    }
}

// QTEST_GUILESS_MAIN gives an event loop without a GUI, which the sockets, timers and QTRY waits
// need; the moc include is required because the test class with Q_OBJECT lives in this .cpp file.
QTEST_GUILESS_MAIN(TestPlaylistResolver)
#include "tst_playlistresolver.moc"
