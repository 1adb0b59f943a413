/*
 * Unit tests for MediaPlayer. Each test builds the player over fake playback engines, a local HTTP
 * server and a recording host, then drives it with URLs, playlists, engine signals and user input,
 * and checks the stage, the status text and the calls that reach the engine. Engine signals are
 * emitted by hand to step the player through connecting, playing, dropping and failing. Playlist
 * resolution runs over real loopback HTTP, so those checks poll with QTRY until the asynchronous
 * work settles. init creates the fixtures fresh for each test, and cleanup tears them down and
 * asserts that no message box was shown. The last tests call the failure classifier and the
 * timeout constants directly, without building a player.
 */
#include "FakeEngines.h"
#include "HttpFetch.h"
#include "LocalHttpServer.h"
#include "MediaPlayer.h"
#include "MpvEngine.h"
#include "MpvFailure.h"
#include "RecordingHost.h"
#include "Timeouts.h"

#include <QLabel>
#include <QSignalSpy>
#include <QSlider>
#include <QTcpServer>
#include <QTest>

namespace {

// Baseline settings for every player built here. The volume of 12, stretch and the disabled
// context menu are checked verbatim by settingsReachTheEngine, so changing a value here means
// changing that test too.
MediaPlayer::Settings miniSettings()
{
    MediaPlayer::Settings s;
    s.autoStart = true;
    s.uiMode = MediaPlayer::UiMode::Mini;
    s.volume = 12;
    s.stretchToFit = true;
    s.enableContextMenu = false;
    return s;
}

// Builds an ASX 3.0 document with one Entry holding a Ref for each input, in order. Refs go in as
// given, without escaping, so relative paths stay relative for the player to resolve. An empty
// list yields an Entry with no Ref.
QByteArray asx(const QStringList& refs)
{
    QByteArray out = "<ASX version=\"3.0\"><Entry>";
    for (const QString& r : refs)
        out += "<Ref href=\"" + r.toUtf8() + "\"/>";
    return out + "</Entry></ASX>";
}

// A port with nobody listening on it.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The port number is read while probe still listens. Its destructor closes the listener on
    // return, so a later connect to this port is refused.
    return probe.serverPort();
}

} // namespace

// Fixture whose four pointers are recreated by init and deleted by cleanup for each test function,
// including each data row.
class TestMediaPlayer : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void settingsReachTheEngine();
    void stagesShowInStatusLine();
    void pictureClearedWhenNothingPlays_data();
    void pictureClearedWhenNothingPlays();
    void sameUrlOpensAnewAndNewUrlReplaces();
    void playlistCandidatesTriedInOrder();
    void badPlaylistsReportAndNextClickWorks_data();
    void badPlaylistsReportAndNextClickWorks();
    void rapidClicksOnlyLastPlays();
    void selectedChannelIsFetchedAheadAndNeverPlays();
    void streamStoppingMidPlayIsReported();
    void mouseEventsComeFromVideoAreaOnly();
    void fullBarShowsPositionAndSeeks();
    void fullBarTimeClearsWhenPlaybackEnds_data();
    void fullBarTimeClearsWhenPlaybackEnds();
    void volumeClickSetsItWhereClicked_data();
    void volumeClickSetsItWhereClicked();
    void engineFailuresAreClassified_data();
    void engineFailuresAreClassified();
    void timeoutsNestAndAreTheOnesUsed();

private:
    // Builds the player under test, stores it in m_player for cleanup, and gives it short resolver
    // limits.
    MediaPlayer* makePlayer();

    // Owned by the fixture; the player only receives it, and cleanup checks its recorded boxes
    // before deleting it.
    RecordingHost* m_host = nullptr;
    FakeEngines* m_engines = nullptr;
    LocalHttpServer* m_server = nullptr;
    // Set only by makePlayer. Tests that build their own stack player leave it null, so the delete
    // in cleanup does nothing.
    MediaPlayer* m_player = nullptr;
};

void TestMediaPlayer::init()
{
    m_host = new RecordingHost;
    m_engines = new FakeEngines;
    m_server = new LocalHttpServer;
    QVERIFY(m_server->isListening());
}

// The player is deleted first, so it never outlives the engines, server or host it was given.
void TestMediaPlayer::cleanup()
{
    delete m_player;
    m_player = nullptr;
    delete m_server;
    delete m_engines;
    // Failures show in the status line only, never in a box.
    QVERIFY(m_host->boxes.isEmpty());
    delete m_host;
}

MediaPlayer* TestMediaPlayer::makePlayer()
{
    // No parent, so the fixture owns the widget. Tests read m_engines->last() right after this
    // call to reach this player's engine.
    m_player = new MediaPlayer(miniSettings(), nullptr, m_engines->factory(), m_host);
    // A fixed size gives tests that hit widgets by position a stable layout.
    m_player->resize(576, 469);
    PlaylistResolver::Limits limits;
    // 1500 ms keeps the silent-server row short, well within the 10000 ms wait of
    // badPlaylistsReportAndNextClickWorks.
    limits.timeoutMs = 1500;
    // 256 KiB is 262144 bytes, far below the 6 MiB /huge.asx body, so that row must end in
    // TooLarge.
    limits.maxPlaylistBytes = 256 * 1024;
    m_player->setResolverLimits(limits);
    return m_player;
}

// Construction alone must push volume, mute and stretch to the engine and apply the context-menu
// policy, without opening anything.
void TestMediaPlayer::settingsReachTheEngine()
{
    makePlayer();
    FakePlaybackEngine* engine = m_engines->last();
    QCOMPARE(engine->volume, 12);
    QCOMPARE(engine->mute, false);
    QCOMPARE(engine->stretch, true);
    QCOMPARE(m_player->contextMenuPolicy(), Qt::PreventContextMenu);
    QVERIFY(engine->opened.isEmpty()); // nothing plays before the first URL
}

void TestMediaPlayer::stagesShowInStatusLine()
{
    makePlayer();
    FakePlaybackEngine* engine = m_engines->last();
    // A direct rtsp URL needs no playlist fetch, so the engine opens it and the connecting status
    // is set synchronously.
    m_player->setURL(QStringLiteral("rtsp://127.0.0.1:1/live"));
    QCOMPARE(engine->opened, QList<QUrl>{QUrl("rtsp://127.0.0.1:1/live")});
    QCOMPARE(m_player->statusText(), QStringLiteral("正在连接…"));
    Q_EMIT engine->connected();
    Q_EMIT engine->buffering(40);
    QCOMPARE(m_player->statusText(), QStringLiteral("正在缓冲 40%"));
    Q_EMIT engine->playing();
    QCOMPARE(m_player->statusText(), QStringLiteral("正在播放"));
    // A refusal arriving after playing began still overrides the playing status with the refusal
    // message.
    Q_EMIT engine->openFailed(PlaybackFailure::Refused, {});
    QCOMPARE(m_player->statusText(), QStringLiteral("错误：服务器拒绝连接"));
}

// Each step runs after a stream has connected, played and rendered a frame. The table says whether
// the video surface must be cleared.
void TestMediaPlayer::pictureClearedWhenNothingPlays_data()
{
    // What happens after a stream has shown pictures, and whether its last one must go.
    QTest::addColumn<QString>("step");
    QTest::addColumn<bool>("cleared");
    QTest::newRow("failure") << "fail" << true;
    QTest::newRow("stop") << "stop" << true;
    QTest::newRow("next channel (it may bring no picture)") << "open" << true;
    QTest::newRow("dropped, being reconnected") << "drop" << false;
    QTest::newRow("pause") << "pause" << false;
    QTest::newRow("buffering again") << "buffer" << false;
}

void TestMediaPlayer::pictureClearedWhenNothingPlays()
{
    QFETCH(QString, step);
    QFETCH(bool, cleared);
    makePlayer();
    FakeVideoEngine* engine = m_engines->last();
    // The video engine exposes a surface widget with a clears counter, which the test uses to
    // observe picture clearing.
    QVERIFY(engine->surface);
    m_player->setURL(QStringLiteral("rtsp://127.0.0.1:1/live"));
    Q_EMIT engine->connected();
    Q_EMIT engine->playing();
    Q_EMIT engine->frameRendered();
    QCOMPARE(m_player->stage(), PlaybackStage::Playing);
    // Counting from here keeps any clears caused by opening the stream out of the comparison.
    const int before = engine->surface->clears;

    if (step == u"fail")
        Q_EMIT engine->openFailed(PlaybackFailure::Refused, {});
    else if (step == u"stop")
        m_player->stop();
    else if (step == u"open")
        m_player->setURL(QStringLiteral("rtsp://127.0.0.1:1/radio"));
    else if (step == u"drop")
        Q_EMIT engine->ended(PlaybackFailure::Interrupted);
    else if (step == u"pause")
        m_player->togglePause();
    else
        Q_EMIT engine->buffering(50);
    // Any increase counts as cleared. For the steps that keep the picture, the count must stay
    // exactly the same.
    QCOMPARE(engine->surface->clears > before, cleared);
}

// setURL does not skip a repeat of the current URL: all three calls reach the engine, and the last
// one becomes the current stream.
void TestMediaPlayer::sameUrlOpensAnewAndNewUrlReplaces()
{
    makePlayer();
    FakePlaybackEngine* engine = m_engines->last();
    m_player->setURL(QStringLiteral("mms://a.example.invalid/live"));
    m_player->setURL(QStringLiteral("mms://a.example.invalid/live"));
    m_player->setURL(QStringLiteral("rtsp://b.example.invalid/live"));
    QCOMPARE(engine->opened.size(), 3);
    QCOMPARE(engine->opened[1], engine->opened[0]);
    QCOMPARE(m_player->currentStream(), QUrl("rtsp://b.example.invalid/live"));
}

void TestMediaPlayer::playlistCandidatesTriedInOrder()
{
    m_server->route("/asx/cctv/cctv1.asx", LocalHttpServer::Response::data(
                                               asx({"mms://dead.example.invalid/a", "/stream.ts"}), "video/x-ms-asf"));
    // 4 << 20 is a 4 MiB generated MPEG-TS body, served as a stream rather than as a playlist.
    m_server->route("/stream.ts", LocalHttpServer::Response::generated(4 << 20, "video/mp2t"));
    makePlayer();
    FakePlaybackEngine* engine = m_engines->last();
    m_player->setURL(m_server->url("/asx/cctv/cctv1.asx"));
    // The playlist is fetched over HTTP asynchronously, so the first open is polled for instead of
    // checked at once.
    QTRY_COMPARE_WITH_TIMEOUT(engine->opened.size(), 1, 5000);
    QCOMPARE(engine->opened[0], QUrl("mms://dead.example.invalid/a"));
    // The first ref cannot be opened: the next one is tried, and it is a stream, not a playlist.
    Q_EMIT engine->openFailed(PlaybackFailure::HostNotFound, {});
    QTRY_COMPARE_WITH_TIMEOUT(engine->opened.size(), 2, 5000);
    // The relative ref was resolved against the playlist's own server.
    QCOMPARE(engine->opened[1], QUrl(m_server->url("/stream.ts")));
    Q_EMIT engine->openFailed(PlaybackFailure::NotAStream, {});
    // When the last candidate fails, the player ends Failed with that candidate's reason, not the
    // reason of the first ref.
    QCOMPARE(m_player->stage(), PlaybackStage::Failed);
    QCOMPARE(m_player->statusText(), QStringLiteral("错误：不是可播放的媒体流"));
}

// The selection passes over one channel and rests on another: only the second is fetched, nothing
// plays, and the click on it asks the server for nothing more before the stream.
void TestMediaPlayer::selectedChannelIsFetchedAheadAndNeverPlays()
{
    m_server->route("/asx/cctv/cctv1.asx", LocalHttpServer::Response::data(asx({"/one.ts"}), "video/x-ms-asf"));
    m_server->route("/asx/cctv/cctv2.asx", LocalHttpServer::Response::data(asx({"/two.ts"}), "video/x-ms-asf"));
    m_server->route("/two.ts", LocalHttpServer::Response::generated(4 << 20, "video/mp2t"));
    makePlayer();
    FakePlaybackEngine* engine = m_engines->last();
    m_player->prefetch(m_server->url("/asx/cctv/cctv1.asx"));
    m_player->prefetch(m_server->url("/asx/cctv/cctv2.asx"));
    // Only the channel the selection rests on, cctv2, gets fetched.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount("/asx/cctv/cctv2.asx"), 1, 5000);
    // Waiting two dwell periods gives any delayed fetch of the passed-over cctv1 time to show up
    // before it is checked.
    QTest::qWait(2 * MediaPlayer::PrefetchDwellMs);
    QCOMPARE(m_server->requestCount("/asx/cctv/cctv1.asx"), 0);
    QCOMPARE(m_player->stage(), PlaybackStage::Idle);
    QVERIFY(engine->opened.isEmpty());

    m_player->setURL(m_server->url("/asx/cctv/cctv2.asx"));
    QTRY_COMPARE_WITH_TIMEOUT(engine->opened.size(), 1, 5000);
    QCOMPARE(engine->opened[0], QUrl(m_server->url("/two.ts")));
    // Still one request: the click reuses the prefetched playlist instead of fetching it again.
    QCOMPARE(m_server->requestCount("/asx/cctv/cctv2.asx"), 1);
}

void TestMediaPlayer::badPlaylistsReportAndNextClickWorks_data()
{
    // REFUSED and SILENT are markers chosen in the test body. Every other value is a path on the
    // local server.
    QTest::addColumn<QByteArray>("path");
    // Stored as int so the column type needs no metatype for PlaybackFailure. The test compares it
    // against int(lastFailure()).
    QTest::addColumn<int>("failure");
    QTest::newRow("refused") << QByteArray("REFUSED") << int(PlaybackFailure::Refused);
    QTest::newRow("404") << QByteArray("/missing.asx") << int(PlaybackFailure::NotFound);
    QTest::newRow("html") << QByteArray("/page.asx") << int(PlaybackFailure::NotAStream);
    QTest::newRow("empty") << QByteArray("/empty.asx") << int(PlaybackFailure::NotAStream);
    QTest::newRow("file ref") << QByteArray("/local.asx") << int(PlaybackFailure::Forbidden);
    QTest::newRow("self ref") << QByteArray("/self.asx") << int(PlaybackFailure::Loop);
    QTest::newRow("redirect loop") << QByteArray("/loop1.asx") << int(PlaybackFailure::Loop);
    QTest::newRow("several MiB") << QByteArray("/huge.asx") << int(PlaybackFailure::TooLarge);
    QTest::newRow("silent server") << QByteArray("SILENT") << int(PlaybackFailure::TimedOut);
}

void TestMediaPlayer::badPlaylistsReportAndNextClickWorks()
{
    QFETCH(QByteArray, path);
    QFETCH(int, failure);
    m_server->route("/page.asx",
                    LocalHttpServer::Response::data("<!DOCTYPE html><html><body>hi</body></html>", "text/html"));
    m_server->route("/empty.asx", LocalHttpServer::Response::data("", "video/x-ms-asf"));
    m_server->route("/local.asx", LocalHttpServer::Response::data(
                                      asx({"file:///etc/passwd", "lavf://file:///etc/passwd"}), "video/x-ms-asf"));
    // The playlist's only ref is its own absolute URL.
    m_server->route("/self.asx", LocalHttpServer::Response::data(asx({m_server->url("/self.asx")}), "video/x-ms-asf"));
    // Two redirects pointing at each other, so following them never ends.
    m_server->route("/loop1.asx", LocalHttpServer::Response::redirect("/loop2.asx"));
    m_server->route("/loop2.asx", LocalHttpServer::Response::redirect("/loop1.asx"));
    // The generated response is copied for its headers and content type. generatedSize -1 then
    // turns generation off, so the literal body below is sent instead.
    LocalHttpServer::Response huge = LocalHttpServer::Response::generated(6 << 20, "video/x-ms-asf");
    m_server->route("/huge.asx", [huge](const LocalHttpServer::Request&) {
        LocalHttpServer::Response r = huge;
        r.generatedSize = -1;
        // A valid ASX opening followed by 6 << 20 = 6291456 spaces. The size limit trips before
        // the document could be parsed, so the reason is TooLarge, not a parse failure.
        r.body = "<asx version=\"3.0\"><entry><ref href=\"mms://x.example.invalid/a\"/></entry>"
                 + QByteArray(6 << 20, ' ') + "</asx>";
        return r;
    });
    m_server->route("/good.asx",
                    LocalHttpServer::Response::data(asx({"rtsp://good.example.invalid/live"}), "video/x-ms-asf"));

    // Declared outside the branch so it keeps listening for the whole test. It accepts connections
    // but never answers, which forces the resolver timeout.
    QTcpServer silent;
    QString url;
    if (path == "REFUSED") {
        url = QStringLiteral("http://127.0.0.1:%1/a.asx").arg(closedPort());
    } else if (path == "SILENT") {
        QVERIFY(silent.listen(QHostAddress::LocalHost));
        url = QStringLiteral("http://127.0.0.1:%1/a.asx").arg(silent.serverPort());
    } else {
        url = m_server->url(path);
    }

    makePlayer();
    FakePlaybackEngine* engine = m_engines->last();
    // The spy keeps the stage changes so a failing run can be inspected.
    QSignalSpy stages(m_player, &MediaPlayer::stageChanged);
    m_player->setURL(url);
    QTRY_COMPARE_WITH_TIMEOUT(m_player->stage(), PlaybackStage::Failed, 10000);
    QCOMPARE(int(m_player->lastFailure()), failure);
    QVERIFY(m_player->statusText().startsWith(QStringLiteral("错误：")));
    // No failing playlist ever reaches the engine.
    QVERIFY(engine->opened.isEmpty());

    // After any of these failures the next click must resolve and play as usual.
    m_player->setURL(m_server->url("/good.asx"));
    QTRY_COMPARE_WITH_TIMEOUT(engine->opened.size(), 1, 5000);
    QCOMPARE(engine->opened[0], QUrl("rtsp://good.example.invalid/live"));
}

void TestMediaPlayer::rapidClicksOnlyLastPlays()
{
    for (int i = 0; i < 20; ++i) {
        LocalHttpServer::Response r = LocalHttpServer::Response::data(
            asx({QStringLiteral("rtsp://channel%1.example.invalid/live").arg(i)}), "video/x-ms-asf");
        // 16-byte pieces with a per-piece delay: channel 0 waits 100 ms per piece, channel 19
        // waits 5 ms.
        r.pieceSize = 16;
        r.pieceDelayMs = (20 - i) * 5; // earlier channels answer later
        m_server->route(QByteArray("/c") + QByteArray::number(i) + ".asx", r);
    }
    makePlayer();
    FakePlaybackEngine* engine = m_engines->last();
    for (int i = 0; i < 20; ++i) {
        m_player->setURL(m_server->url(QByteArray("/c") + QByteArray::number(i) + ".asx"));
        // A few milliseconds between clicks, so every request is in flight while the later ones
        // start.
        QTest::qWait(3);
    }
    QTRY_COMPARE_WITH_TIMEOUT(engine->opened.size(), 1, 10000);
    QTest::qWait(300); // a stale answer arriving late must not win
    QCOMPARE(engine->opened, QList<QUrl>{QUrl("rtsp://channel19.example.invalid/live")});
}

void TestMediaPlayer::streamStoppingMidPlayIsReported()
{
    makePlayer();
    PlaybackSession::ReconnectPolicy policy;
    policy.delaysMs = {50, 100};
    policy.budgetMs = 400; // reopens at about 50, 150, 250, 350 ms after the drop
    m_player->session()->setReconnectPolicy(policy);
    FakePlaybackEngine* engine = m_engines->last();
    const QUrl live("mms://a.example.invalid/live");
    m_player->setURL(live.toString());
    // A dropped live stream is opened again while its server stays away, until the budget is spent.
    Q_EMIT engine->playing();
    Q_EMIT engine->ended(PlaybackFailure::Interrupted);
    // The setURL open is entry 0, so after k reopens the engine holds 2 + k entries once the next
    // reopen has happened.
    int reopens = 0;
    while (m_player->stage() == PlaybackStage::Reconnecting) {
        QCOMPARE(m_player->statusText(), QStringLiteral("连接中断，正在重新连接…"));
        QTRY_COMPARE_WITH_TIMEOUT(engine->opened.size(), 2 + reopens, 5000);
        QCOMPARE(engine->opened.last(), live);
        ++reopens;
        // Each reopen is refused while the server stays away. The loop ends when the player leaves
        // Reconnecting.
        Q_EMIT engine->openFailed(PlaybackFailure::Refused, {});
    }
    QVERIFY2(reopens >= 2 && reopens <= 4, qPrintable(QString::number(reopens))); // fewer when timers run late
    QCOMPARE(m_player->stage(), PlaybackStage::Failed);
    // The reason reported is the original interruption, not the refusal of the last reopen.
    QCOMPARE(m_player->statusText(), QStringLiteral("错误：播放中断，连接已断开"));
    QCOMPARE(m_player->lastFailure(), PlaybackFailure::Interrupted);
    // Once the player gives up, no pending timer may reopen the stream.
    QTest::qWait(300);
    QCOMPARE(engine->opened.size(), 1 + reopens);
    const int before = int(engine->opened.size());

    // The server is back for the second reopen: playing again, nothing more is reopened.
    m_player->setURL(live.toString());
    Q_EMIT engine->playing();
    Q_EMIT engine->ended(PlaybackFailure::Interrupted);
    QTRY_COMPARE_WITH_TIMEOUT(engine->opened.size(), before + 2, 5000);
    Q_EMIT engine->openFailed(PlaybackFailure::Refused, {});
    QTRY_COMPARE_WITH_TIMEOUT(engine->opened.size(), before + 3, 5000);
    Q_EMIT engine->playing();
    QCOMPARE(m_player->statusText(), QStringLiteral("正在播放"));
    QTest::qWait(300);
    QCOMPARE(engine->opened.size(), before + 3);

    // A recorded file that played to its end has simply stopped.
    m_player->setURL(QStringLiteral("mms://a.example.invalid/clip.wmv"));
    Q_EMIT engine->playing();
    Q_EMIT engine->ended(PlaybackFailure::None);
    QCOMPARE(m_player->statusText(), QStringLiteral("已停止"));
}

void TestMediaPlayer::mouseEventsComeFromVideoAreaOnly()
{
    makePlayer();
    // Mouse events are delivered only to a shown, exposed window.
    m_player->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_player));
    QSignalSpy downs(m_player, &MediaPlayer::MouseDown);
    QSignalSpy moves(m_player, &MediaPlayer::MouseMove);
    QWidget* surface = m_engines->last()->surface;
    QTest::mousePress(surface, Qt::RightButton, Qt::ShiftModifier, QPoint(10, 20));
    QCOMPARE(downs.size(), 1);
    // The first two arguments encode the button and the modifier. The last two are the press
    // position in the surface's own coordinates, as floats.
    QCOMPARE(downs[0][0].toInt(), 2);
    QCOMPARE(downs[0][1].toInt(), 1);
    QCOMPARE(downs[0][2].toFloat(), 10.0f);
    QCOMPARE(downs[0][3].toFloat(), 20.0f);
    QTest::mouseMove(surface, QPoint(30, 40));
    QTRY_VERIFY(!moves.isEmpty());
    // The control bar at the bottom is not the video area.
    QWidget* bar = m_player->childAt(5, m_player->height() - 5);
    QVERIFY(bar && bar != surface);
    QTest::mousePress(bar, Qt::LeftButton, {}, QPoint(1, 1));
    // A press on the bar adds no MouseDown.
    QCOMPARE(downs.size(), 1);
}

void TestMediaPlayer::fullBarShowsPositionAndSeeks()
{
    makePlayer();
    // Finds the seek slider by its tooltip text. It returns null when the player has none, as in
    // mini mode.
    const auto seekBar = [](MediaPlayer* p) {
        for (QSlider* s : p->findChildren<QSlider*>())
            if (s->toolTip() == QStringLiteral("播放进度"))
                return s;
        return static_cast<QSlider*>(nullptr);
    };
    QVERIFY(!seekBar(m_player)); // the mini bar has no position

    MediaPlayer::Settings full = miniSettings();
    full.uiMode = MediaPlayer::UiMode::Full;
    // A stack player in Full mode. m_player stays null, and m_engines->last() is now this player's
    // engine.
    MediaPlayer radio(full, nullptr, m_engines->factory(), m_host);
    FakePlaybackEngine* engine = m_engines->last();
    QSlider* bar = seekBar(&radio);
    QVERIFY(bar);
    // The first label containing a colon is taken as the time display.
    const auto timeText = [&radio] {
        for (QLabel* l : radio.findChildren<QLabel*>())
            if (l->text().contains(u':'))
                return l->text();
        return QString();
    };
    // 65.4 s shows as 01:05. A duration of 0 gives only the elapsed time and leaves the seek bar
    // disabled.
    Q_EMIT engine->positionChanged(65.4, 0); // live: elapsed time only, nothing to seek
    QCOMPARE(timeText(), QStringLiteral("01:05"));
    QVERIFY(!bar->isEnabled());
    // A known duration adds it after a slash, 120 s giving 02:00, and enables seeking.
    Q_EMIT engine->positionChanged(30, 120);
    QCOMPARE(timeText(), QStringLiteral("00:30 / 02:00"));
    QVERIFY(bar->isEnabled());
    // The value set counts only on release: setValue alone does not seek, and the release sends
    // exactly one seek, to 90.
    bar->setValue(90);
    Q_EMIT bar->sliderReleased();
    QCOMPARE(engine->seeks, QList<double>{90});
}

void TestMediaPlayer::fullBarTimeClearsWhenPlaybackEnds_data()
{
    QTest::addColumn<int>("how"); // 0 stopped by the user, 1 played to its end, 2 failed
    QTest::newRow("stop") << 0;
    QTest::newRow("end") << 1;
    QTest::newRow("failure") << 2;
}

void TestMediaPlayer::fullBarTimeClearsWhenPlaybackEnds()
{
    QFETCH(int, how);
    MediaPlayer::Settings full = miniSettings();
    full.uiMode = MediaPlayer::UiMode::Full;
    MediaPlayer radio(full, nullptr, m_engines->factory(), m_host);
    FakePlaybackEngine* engine = m_engines->last();
    // Here the time label is found by its object name rather than by its text.
    auto* time = radio.findChild<QLabel*>(QStringLiteral("time"));
    QVERIFY(time);
    radio.setURL(QStringLiteral("mms://a.example.invalid/live"));
    Q_EMIT engine->playing();
    Q_EMIT engine->positionChanged(65, 0);
    QCOMPARE(time->text(), QStringLiteral("01:05"));
    if (how == 0)
        radio.stop();
    else if (how == 1)
        Q_EMIT engine->ended(PlaybackFailure::None);
    else
        Q_EMIT engine->openFailed(PlaybackFailure::Refused, {});
    // The stage may change asynchronously after the step, so it is polled.
    QTRY_VERIFY(radio.stage() != PlaybackStage::Playing);
    if (radio.stage() == PlaybackStage::Reconnecting)
        return; // still trying: the time of the stream stays until it gives up
    // Once the stream is stopped, ended or given up, the time label is empty.
    QCOMPARE(time->text(), QString());
}

void TestMediaPlayer::volumeClickSetsItWhereClicked_data()
{
    QTest::addColumn<double>("at"); // share of the slider's width
    QTest::newRow("left end") << 0.03;
    QTest::newRow("middle") << 0.5;
    QTest::newRow("right end") << 0.97;
}

void TestMediaPlayer::volumeClickSetsItWhereClicked()
{
    QFETCH(double, at);
    makePlayer();
    // A wider window gives the volume slider enough pixels for a 12-point tolerance to mean
    // something.
    m_player->resize(400, 300);
    m_player->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_player));
    auto* volume = m_player->findChild<QSlider*>(QStringLiteral("volume"));
    QVERIFY(volume);
    // The click falls at the given fraction of the slider's width, at mid height. For example, 0.5
    // on a 200 px slider clicks at x = 100.
    const QPoint where(qRound(volume->width() * at), volume->height() / 2);
    QTest::mouseClick(volume, Qt::LeftButton, {}, where);
    // Not a page step towards the pointer: the value under it, within the handle's slack.
    QVERIFY2(qAbs(volume->value() - at * 100) <= 12, qPrintable(QString::number(volume->value())));
    // The engine's volume follows whatever value the click left on the slider.
    QCOMPARE(m_engines->last()->volume, volume->value());
}

void TestMediaPlayer::engineFailuresAreClassified_data()
{
    // Log lines as the engine left them, in addresses whose ports, paths and names carry the
    // digits and words of other reasons.
    QTest::addColumn<int>("endError");
    QTest::addColumn<bool>("endOfFile");
    QTest::addColumn<QStringList>("log");
    QTest::addColumn<int>("elapsedMs");
    QTest::addColumn<QString>("status");
    QTest::addColumn<int>("httpStatus");
    const int loadingFailed = -13;
    const int unknownFormat = -17;
    // httpStatus defaults to 0 and endOfFile to false, so most rows give only the error, log,
    // elapsed time and status.
    const auto row = [](const char* name, int error, QStringList log, int elapsedMs, const char* status,
                        int httpStatus = 0, bool endOfFile = false) {
        QTest::newRow(name) << error << endOfFile << log << elapsedMs << QString::fromUtf8(status) << httpStatus;
    };
    row("refused, port 18401", loadingFailed,
        {"ffmpeg: Opening http://127.0.0.1:18401/1404.ts",
         "ffmpeg: tcp: Connection to tcp://127.0.0.1:18401 failed: Connection refused",
         "stream: Failed to open http://127.0.0.1:18401/1404.ts."},
        30, "错误：服务器拒绝连接");
    // The host name contains 404 and the code is unknownFormat, yet the refusal line decides the
    // result.
    row("rtsp refused on a host named like a lookup failure", unknownFormat,
        {"ffmpeg: Opening rtsp://resolve-404.example:18401/notfound",
         "lavf: Found 'rtsp' at score=100 size=0 (forced).", "lavf: Broken FFmpeg RTSP API => not setting timeout.",
         "ffmpeg: tcp: Connection to tcp://resolve-404.example:18401?timeout=5000000 failed: Connection refused",
         "lavf: avformat_open_input() failed"},
        30, "错误：服务器拒绝连接");
    row("unknown host x1404.invalid", loadingFailed,
        {"ffmpeg: Opening http://x1404.invalid:18401/1404.ts",
         "ffmpeg: tcp: Failed to resolve hostname x1404.invalid: Name or service not known",
         "stream: Failed to open http://x1404.invalid:18401/1404.ts."},
        30, "错误：找不到服务器");
    // A 401 is shown with the same status as a refused connection, while the HTTP code is still
    // kept.
    row("401 on /1404.ts", loadingFailed,
        {"ffmpeg: Opening http://127.0.0.1:18404/1404.ts", "ffmpeg: http: HTTP error 401 Unauthorized",
         "stream: Failed to open http://127.0.0.1:18404/1404.ts."},
        30, "错误：服务器拒绝连接", 401);
    row("403 on port 18404", loadingFailed,
        {"ffmpeg: Opening http://127.0.0.1:18404/x.ts", "ffmpeg: http: HTTP error 403 Forbidden",
         "stream: Failed to open http://127.0.0.1:18404/x.ts."},
        30, "错误：服务器拒绝连接", 403);
    row("404 on port 18401", loadingFailed,
        {"ffmpeg: Opening http://127.0.0.1:18401/403.ts", "ffmpeg: http: HTTP error 404 Not Found",
         "stream: Failed to open http://127.0.0.1:18401/403.ts."},
        30, "错误：找不到该节目", 404);
    row("404 over rtsp", unknownFormat,
        {"ffmpeg: Opening rtsp://127.0.0.1:18554/1401", "lavf: Broken FFmpeg RTSP API => not setting timeout.",
         "ffmpeg/demuxer: rtsp: method DESCRIBE failed: 404 Not Found", "lavf: avformat_open_input() failed",
         "cplayer: Failed to recognize file format."},
        30, "错误：找不到该节目", 404);
    row("404 over mms", loadingFailed,
        {"ffmpeg: Opening mms://127.0.0.1:18401/live401", "ffmpeg: http: HTTP error 404 Not Found",
         "stream: Failed to open mms://127.0.0.1:18401/live401."},
        30, "错误：找不到该节目", 404);
    row("500 on /1404.ts", loadingFailed,
        {"ffmpeg: Opening http://127.0.0.1:18404/1404.ts", "ffmpeg: http: HTTP error 500 Internal Server Error",
         "stream: Failed to open http://127.0.0.1:18404/1404.ts."},
        30, "错误：服务器出错，暂时无法播放", 500);
    row("503 over mms", loadingFailed,
        {"ffmpeg: Opening mms://127.0.0.1:18404/1404", "ffmpeg: http: HTTP error 503 Service Unavailable",
         "stream: Failed to open mms://127.0.0.1:18404/1404."},
        30, "错误：服务器出错，暂时无法播放", 503);
    // No error line at all. The 5100 ms elapsed alone makes this a timeout.
    row("silent server on /1404.ts", loadingFailed,
        {"ffmpeg: Opening http://127.0.0.1:18404/1404.ts", "stream: Failed to open http://127.0.0.1:18404/1404.ts.",
         "cplayer: Opening failed or was aborted: http://127.0.0.1:18404/1404.ts"},
        5100, "错误：连接超时");
    row("connect timed out to port 18403", loadingFailed,
        {"ffmpeg: tcp: Connection to tcp://10.0.4.4:18403 failed: Connection timed out"}, 5000, "错误：连接超时");
    row("certificate on a host named 404", loadingFailed,
        {"ffmpeg: Opening https://404.example:18443/1404.ts", "ffmpeg: tls: Peer certificate failed verification",
         "stream: Failed to open https://404.example:18443/1404.ts."},
        40, "错误：服务器证书无效，连接不安全");
    // The premature-end line and the mp3 probe do not make this a network failure. The failed
    // format probe makes it not a stream.
    row("not a stream on /404.ts", unknownFormat,
        {"ffmpeg: Opening http://127.0.0.1:18401/404.ts", "ffmpeg: Mime-type: 'video/mp2t'",
         "lavf: Found 'mp3' at score=1 size=8192.",
         "ffmpeg: http: Stream ends prematurely at 300000, should be 18446744073709551615",
         "lavf: No format found, try lowering probescore or forcing the format.",
         "cplayer: Failed to recognize file format."},
        200, "错误：不是可播放的媒体流");
    row("rtsp option line is no timeout", unknownFormat,
        {"lavf: Broken FFmpeg RTSP API => not setting timeout.", "lavf: avformat_open_input() failed"}, 30,
        "错误：不是可播放的媒体流");
    // End of file with error 0 before anything played is classified as not a stream.
    row("ended before anything played", 0, {}, 300, "错误：不是可播放的媒体流", 0, true);
    // A certificate option line is not a verification failure, so this falls back to the generic
    // message.
    row("a certificate option line is no certificate failure", loadingFailed,
        {"ffmpeg: Could not set AVOption ca_file='/etc/ssl/certs/ca-certificates.crt'",
         "stream: Failed to open https://certificate-expired.example/tv.ts."},
        30, "错误：无法播放");
    row("nothing said, at once", loadingFailed, {}, 30, "错误：无法播放");
}

void TestMediaPlayer::engineFailuresAreClassified()
{
    QFETCH(int, endError);
    QFETCH(bool, endOfFile);
    QFETCH(QStringList, log);
    QFETCH(int, elapsedMs);
    QFETCH(QString, status);
    QFETCH(int, httpStatus);
    // The classifier gets only the error code, the end-of-file flag, the log lines and the elapsed
    // time, packed in that order.
    const MpvFailure reason = mpvFailure({endError, endOfFile, log, elapsedMs});
    // The status is produced for the Failed stage with zero as the middle argument, so only the
    // failure picks the text.
    QCOMPARE(playbackStatusText(PlaybackStage::Failed, 0, reason.failure), status);
    QCOMPARE(reason.httpStatus, httpStatus);
}

// Each layer hears the inner layer's own reason before its own bound runs out, and the values
// in use are the named ones.
void TestMediaPlayer::timeoutsNestAndAreTheOnesUsed()
{
    using namespace timeouts;
    // Together these checks require ConnectAttempt < FfmpegIo < EngineNetwork < EngineWatchdog <
    // SessionOpen. PlaylistResolve and the mms first-form watchdog are also bounded against this
    // chain.
    QVERIFY(ConnectAttempt < FfmpegIo);
    QVERIFY(FfmpegIo < EngineNetwork);
    QVERIFY(FfmpegIo < mmsFirstFormWatchdog(EngineWatchdog));
    QVERIFY(PlaylistResolve < EngineWatchdog);
    QVERIFY(EngineNetwork < EngineWatchdog);
    QVERIFY(EngineWatchdog < SessionOpen);
    QVERIFY(EngineLogWait < ConnectAttempt);

    // Each component's default limit must be the named constant, converted by ms(), not a separate
    // literal.
    QCOMPARE(PlaylistResolver::Limits{}.timeoutMs, ms(PlaylistResolve));
    QCOMPARE(HttpFetch::Limits{}.attemptMs, ms(ConnectAttempt));
    QCOMPARE(MpvEngine::Settings{}.openTimeoutMs, ms(EngineWatchdog));
    QCOMPARE(PlaybackSession::DefaultOpenBudgetMs, ms(SessionOpen));
    // ReconnectBudget is compared through its raw count, so its unit must match the milliseconds
    // of budgetMs.
    QCOMPARE(PlaybackSession::ReconnectPolicy{}.budgetMs, qint64(ReconnectBudget.count()));
    // The backoff fits the budget: the first reopens happen before the user is told.
    qint64 sum = 0;
    for (int d : PlaybackSession::ReconnectPolicy{}.delaysMs)
        sum += d;
    // Strictly less: if the delays added up to the whole budget, the last reopen would never get
    // to run.
    QVERIFY(sum < ReconnectBudget.count());
}

QTEST_MAIN(TestMediaPlayer)
#include "tst_mediaplayer.moc"
