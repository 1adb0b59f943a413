// The servers channels really live on, one table: VLC serving MMS over HTTP and RTSP, GStreamer's
// RTSP server, icecast2 fed by FFmpeg, nginx serving the content tree, and a Windows Media front
// that answers a plain GET with "[Reference]". Each is started by servers/real_servers.py on a
// free port of 127.0.0.1 with its own configuration; each row plays one address through the real
// engine and the media-player control, directly or through the content tree's playlist. A row is
// skipped only when a server's package is not installed.
#include "MediaPlayer.h"
#include "RealPlayer.h"
#include "RecordingHost.h"

#include <QElapsedTimer>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTest>

#include <memory>

namespace {

// What a row expects of its address.
enum class Expect {
    Picture,    // plays, and a picture reaches the screen
    Sound,      // plays (a station without a picture)
    Reconnects, // plays; the icecast source restarts; "reconnecting", then playing again
    NotFound,   // fails, named as "not found"
};

} // namespace

Q_DECLARE_METATYPE(Expect)

class TestRealServersE2E : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();
    void realServerPlays_data();
    void realServerPlays();

private:
    QProcess m_servers;
    QJsonObject m_urls;
    QJsonObject m_missing;
    RecordingHost* m_host = nullptr;
    MediaPlayer* m_player = nullptr;
};

void TestRealServersE2E::initTestCase()
{
    m_servers.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    m_servers.start(QStringLiteral("python3"),
                    {QStringLiteral(LUMIVO_E2E_SERVERS "/real_servers.py"), QStringLiteral(LUMIVO_CONTENT_TREE)});
    QVERIFY2(m_servers.waitForStarted(10000), "python3 could not be started");
    // The first line says where every server listens; starting them all takes a few seconds.
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.canReadLine() || m_servers.state() == QProcess::NotRunning, 120000);
    const QJsonObject answer = QJsonDocument::fromJson(m_servers.readLine()).object();
    QVERIFY2(!answer.contains(QLatin1String("error")), qPrintable(answer.value(QLatin1String("error")).toString()));
    m_urls = answer.value(QLatin1String("urls")).toObject();
    m_missing = answer.value(QLatin1String("missing")).toObject();
    QVERIFY2(!m_urls.isEmpty(), "the server helper told no address");
}

void TestRealServersE2E::cleanupTestCase()
{
    // End of input stops every server and removes their configurations.
    m_servers.closeWriteChannel();
    if (!m_servers.waitForFinished(20000)) {
        m_servers.kill();
        m_servers.waitForFinished(5000);
    }
}

void TestRealServersE2E::init()
{
    m_host = new RecordingHost;
    m_player = showRealPlayer(m_host);
}

void TestRealServersE2E::cleanup()
{
    delete m_player;
    m_player = nullptr;
    QVERIFY(m_host->boxes.isEmpty());
    delete m_host;
}

void TestRealServersE2E::realServerPlays_data()
{
    QTest::addColumn<QStringList>("servers"); // every server the row needs
    QTest::addColumn<QString>("address");     // the helper's name for the address played
    QTest::addColumn<Expect>("expect");
    QTest::addColumn<QString>("mount"); // for Reconnects: the icecast source restarted
    QTest::addColumn<int>("boundMs");   // from the click to the outcome

    const auto row = [](const char* name, QStringList servers, const char* address, Expect expect, int boundMs = 15000,
                        const char* mount = "") {
        QTest::newRow(name) << servers << QString::fromLatin1(address) << expect << QString::fromLatin1(mount)
                            << boundMs;
    };
    const QString nginx = QStringLiteral("nginx"), vlc = QStringLiteral("vlc"), gst = QStringLiteral("gst-rtsp"),
                  icecast = QStringLiteral("icecast");
    row("nginx: recorded stream directly", {nginx}, "nginx-ts", Expect::Picture);
    row("nginx: recorded stream via ASX", {nginx}, "asx:nginx-ts", Expect::Picture);
    row("VLC MMS over HTTP: mms:// directly", {vlc}, "vlc-mmsh-mms", Expect::Picture);
    row("VLC MMS over HTTP: mms:// via ASX", {vlc, nginx}, "asx:vlc-mmsh-mms", Expect::Picture);
    // A plain GET gets the stream header only; the address plays as MMS over HTTP.
    row("VLC MMS over HTTP: http:// directly", {vlc}, "vlc-mmsh", Expect::Picture);
    row("VLC MMS over HTTP: http:// via ASX", {vlc, nginx}, "asx:vlc-mmsh-http", Expect::Picture);
    // A plain GET gets "[Reference]" naming the same address again; the stream needs MMS over HTTP.
    row("Windows Media front: http:// directly", {vlc}, "reference", Expect::Picture);
    row("Windows Media front: http:// via ASX", {vlc, nginx}, "asx:reference-http", Expect::Picture);
    row("Windows Media front: [Reference] file on nginx", {vlc, nginx}, "nginx-reference-live", Expect::Picture);
    // The same form naming an ordinary web server: MMS over HTTP fails at once, plain http plays.
    row("icecast: [Reference] file on nginx", {icecast, nginx}, "nginx-reference-radio", Expect::Sound);
    // VLC's RTSP server refuses RTP over TCP with "461 Unsupported transport".
    row("VLC RTSP: directly", {vlc}, "vlc-rtsp", Expect::Picture);
    row("VLC RTSP: via ASX", {vlc, nginx}, "asx:vlc-rtsp", Expect::Picture);
    row("GStreamer RTSP: directly", {gst}, "gst-rtsp", Expect::Picture);
    row("GStreamer RTSP: via ASX", {gst, nginx}, "asx:gst-rtsp", Expect::Picture);
    row("icecast AAC /live: directly", {icecast}, "icecast-live", Expect::Sound);
    row("icecast MP3 /stream.mp3: via ASX", {icecast, nginx}, "asx:icecast-mp3", Expect::Sound);
    row("icecast /live: source restarts", {icecast}, "icecast-live", Expect::Reconnects, 30000, "/live");
    row("icecast /stream.mp3: source restarts", {icecast}, "icecast-mp3", Expect::Reconnects, 30000, "/stream.mp3");
    // nginx answers the MMS-over-HTTP request with 404: a definite answer, named at once.
    row("mms:// answered 404", {nginx}, "nginx-missing", Expect::NotFound, 2000);
}

void TestRealServersE2E::realServerPlays()
{
    QFETCH(QStringList, servers);
    QFETCH(QString, address);
    QFETCH(Expect, expect);
    QFETCH(QString, mount);
    QFETCH(int, boundMs);
    for (const QString& server : servers)
        if (m_missing.contains(server))
            QSKIP(qPrintable(m_missing.value(server).toString()));
    const QString url = m_urls.value(address).toString();
    QVERIFY2(!url.isEmpty(), qPrintable(QStringLiteral("no address named %1").arg(address)));

    QStringList seen;
    bool sawReconnecting = false;
    connect(m_player, &MediaPlayer::stageChanged, this, [&](PlaybackStage stage) {
        seen << m_player->statusText();
        if (stage == PlaybackStage::Reconnecting)
            sawReconnecting = true;
    });
    // Why an address failed, as the engine tells it, for the failure message.
    connect(m_player->engine(), &PlaybackEngine::openFailed, this,
            [&](PlaybackFailure, const QString& detail) { seen << QStringLiteral("[%1]").arg(detail.left(800)); });
    qint64 pictureMs = -1;
    QElapsedTimer clock;
    connect(m_player, &MediaPlayer::firstFrame, this, [&] {
        if (pictureMs < 0)
            pictureMs = clock.elapsed();
    });
    const auto trail = [&] { return (url + QStringLiteral(": ") + seen.join(QStringLiteral(" → "))).toUtf8(); };

    clock.start();
    m_player->setURL(url);
    if (expect == Expect::NotFound) {
        QTRY_VERIFY2_WITH_TIMEOUT(m_player->stage() == PlaybackStage::Failed, trail().constData(), boundMs + 20000);
        const qint64 took = clock.elapsed();
        qInfo("%s: \"%s\" after %lld ms", qPrintable(url), qPrintable(m_player->statusText()), took);
        QCOMPARE(m_player->lastFailure(), PlaybackFailure::NotFound);
        QVERIFY2(took <= boundMs, qPrintable(QStringLiteral("named after %1 ms").arg(took)));
        return;
    }
    QTRY_VERIFY2_WITH_TIMEOUT(m_player->stage() == PlaybackStage::Playing || m_player->stage() == PlaybackStage::Failed,
                              trail().constData(), boundMs + 5000);
    QVERIFY2(m_player->stage() == PlaybackStage::Playing, trail().constData());
    const qint64 playingMs = clock.elapsed();
    if (expect == Expect::Picture)
        QTRY_VERIFY2_WITH_TIMEOUT(pictureMs >= 0, "playing, but no picture reached the screen", 10000);
    qInfo("%s: playing after %lld ms, picture after %lld ms", qPrintable(url), playingMs, pictureMs);
    QVERIFY2(!sawReconnecting, trail().constData());
    if (expect != Expect::Reconnects)
        return;

    // The station's source goes away for a second and comes back.
    QElapsedTimer outage;
    outage.start();
    m_servers.write("restart " + mount.toUtf8() + '\n');
    QTRY_VERIFY_WITH_TIMEOUT(m_servers.canReadLine(), 10000);
    QCOMPARE(m_servers.readLine().trimmed(), QByteArray("restarted"));
    QTRY_VERIFY_WITH_TIMEOUT(sawReconnecting || m_player->stage() == PlaybackStage::Stopped
                                 || m_player->stage() == PlaybackStage::Failed,
                             20000);
    QVERIFY2(sawReconnecting, trail().constData());
    QTRY_VERIFY2_WITH_TIMEOUT(m_player->stage() == PlaybackStage::Playing, trail().constData(), boundMs);
    qInfo("%s: playing again %lld ms after the source was stopped", qPrintable(url), outage.elapsed());
}

QTEST_MAIN(TestRealServersE2E)
#include "tst_realservers_e2e.moc"
