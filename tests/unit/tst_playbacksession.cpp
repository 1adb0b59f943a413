/*
 * Unit tests for PlaybackSession, which takes a URL, resolves ASX playlists fetched over HTTP into
 * stream addresses, opens them one at a time on an engine, and reports a stage, a failure and a
 * status text. init starts a new LocalHttpServer for each test, and cleanup deletes the session
 * and the server. serve turns short playlist rows into routes on that server, and it must run
 * before setURL so the first fetch finds them. makeSession gives the engine to the session and
 * keeps a raw pointer to it, through which the tests emit the engine's signals and read what it
 * was asked to open. Timers run on a ManualClock and move only when a test advances it; settle
 * drains events and pushes the clock far ahead, to show that nothing more happens.
 */
#include "FakePlaybackEngine.h"
#include "LocalHttpServer.h"
#include "ManualClock.h"
#include "PlaybackSession.h"

#include <QSignalSpy>
#include <QTest>

namespace {

// Entries separated by ";", the refs of one entry by ",".
QByteArray asx(const QStringList& refs)
{
    // An item ";" closes the current Entry and opens the next; every other item becomes a Ref, so
    // {"a", ";", "b"} gives two entries with one Ref each. The refs are put in as they are, with
    // no escaping.
    QByteArray out = "<ASX version=\"3.0\"><Entry>";
    for (const QString& r : refs)
        out += r == u";" ? QByteArray("</Entry><Entry>") : "<Ref href=\"" + r.toUtf8() + "\"/>";
    return out + "</Entry></ASX>";
}

// Playlists as rows: "path=ref,ref;ref,..." where a ref starting with "/" is another playlist on
// the local server and ";" starts the next entry.
using Playlists = QStringList;

// Far beyond every delay and budget the tests set.
constexpr qint64 Forever = 3600 * 1000;

} // namespace

class TestPlaybackSession : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void candidatesInOrder_data();
    void candidatesInOrder();
    void loopsAndCaps_data();
    void loopsAndCaps();
    void reconnectCountsAndTiming_data();
    void reconnectCountsAndTiming();
    void stoppedOrReplacedStreamIsNeverReopened();
    void replacedUrlNeverWins();
    void answerIsHandedOverAndEarlierStreamSpeaksNotForTheNew();
    void failureTexts_data();
    void failureTexts();
    void entriesPlayInSequence_data();
    void entriesPlayInSequence();

private:
    PlaybackSession* makeSession();
    void serve(const Playlists& playlists);
    // Lets every alarm and every queued report run: what has not happened now never will.
    void settle();

    // One clock serves every session of the run; it is not reset between tests, so tests only
    // advance it by relative amounts.
    ManualClock m_clock;
    LocalHttpServer* m_server = nullptr;
    // Owned by the session once makeSession has run; the fixture keeps this pointer only to drive
    // the engine.
    FakePlaybackEngine* m_engine = nullptr;
    PlaybackSession* m_session = nullptr;
};

void TestPlaybackSession::init()
{
    // A new server for each test, so routes and request counts start empty.
    m_server = new LocalHttpServer;
    QVERIFY(m_server->isListening());
}

void TestPlaybackSession::cleanup()
{
    delete m_session;
    m_session = nullptr;
    // The engine belongs to the session deleted just above, so the pointer is only cleared here.
    m_engine = nullptr;
    delete m_server;
}

PlaybackSession* TestPlaybackSession::makeSession()
{
    auto engine = std::make_unique<FakePlaybackEngine>();
    m_engine = engine.get();
    m_session = new PlaybackSession(std::move(engine), m_clock);
    PlaylistResolver::Limits limits;
    // Only the resolver timeout is changed; the other limits keep their defaults.
    limits.timeoutMs = 1500;
    m_session->setResolverLimits(limits);
    return m_session;
}

void TestPlaybackSession::serve(const Playlists& playlists)
{
    for (const QString& row : playlists) {
        const QString path = row.section(u'=', 0, 0);
        // The text after the first '=' has each ';' turned into ",;," and is then split on ','
        // with empty parts dropped, so "x;y" becomes {"x", ";", "y"}, the item form that asx
        // expects.
        QStringList refs = row.section(u'=', 1).replace(u';', QStringLiteral(",;,")).split(u',', Qt::SkipEmptyParts);
        for (QString& ref : refs)
            if (ref.startsWith(u'/'))
                ref = m_server->url(ref.toUtf8());
        m_server->route(path.toUtf8(), LocalHttpServer::Response::data(asx(refs), "video/x-ms-asf"));
    }
}

void TestPlaybackSession::settle()
{
    // Several rounds let a handler that runs in one round queue more work or arm a new timer,
    // which the following rounds then run; the final processEvents delivers what the last jump of
    // the clock fired.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        m_clock.advance(Forever);
    }
    QCoreApplication::processEvents();
}

void TestPlaybackSession::candidatesInOrder_data()
{
    // expected lists the streams that should be opened, in order; the test makes each of them fail
    // once it is opened.
    QTest::addColumn<Playlists>("playlists");
    QTest::addColumn<QStringList>("expected"); // streams opened, each failing in turn

    QTest::newRow("refs in order") << Playlists{"/a.asx=mms://s.invalid/1,rtsp://s.invalid/2"}
                                   << QStringList{"mms://s.invalid/1", "rtsp://s.invalid/2"};
    // The refs of the nested playlist take its place, ahead of the ref that follows it.
    QTest::newRow("nested playlist in its place")
        << Playlists{"/a.asx=/b.asx,rtsp://s.invalid/3", "/b.asx=mms://s.invalid/1,mms://s.invalid/2"}
        << QStringList{"mms://s.invalid/1", "mms://s.invalid/2", "rtsp://s.invalid/3"};
    // A playlist that names itself is skipped, not fetched again.
    QTest::newRow("self reference skipped")
        << Playlists{"/a.asx=/a.asx,rtsp://s.invalid/1"} << QStringList{"rtsp://s.invalid/1"};
    // A playlist named twice is fetched only once, so its stream is opened only once.
    QTest::newRow("repeated playlist fetched once")
        << Playlists{"/a.asx=/b.asx,/b.asx,rtsp://s.invalid/9", "/b.asx=mms://s.invalid/1"}
        << QStringList{"mms://s.invalid/1", "rtsp://s.invalid/9"};
}

void TestPlaybackSession::candidatesInOrder()
{
    QFETCH(Playlists, playlists);
    QFETCH(QStringList, expected);
    serve(playlists);
    makeSession();
    m_session->setURL(m_server->url("/a.asx"));
    for (int i = 0; i < expected.size(); ++i) {
        // The wait allows up to 5 s, because the playlist arrives over real HTTP from the local
        // server.
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->opened.size(), i + 1, 5000);
        QCOMPARE(m_engine->opened[i], QUrl(expected[i]));
        QCOMPARE(m_session->currentStream(), QUrl(expected[i]));
        // Refusing each open sends the session on to its next candidate, until none are left.
        Q_EMIT m_engine->openFailed(PlaybackFailure::Refused, {});
    }
    QCOMPARE(m_session->stage(), PlaybackStage::Failed);
    QCOMPARE(m_session->failure(), PlaybackFailure::Refused); // the last real failure
    QCOMPARE(m_engine->opened.size(), expected.size());
}

void TestPlaybackSession::loopsAndCaps_data()
{
    QTest::addColumn<Playlists>("playlists");
    // openBudgetMs is the time allowed for connecting; fetches counts the requests that reached
    // this server, and opens counts the streams handed to the engine.
    QTest::addColumn<int>("openBudgetMs");
    QTest::addColumn<bool>("enginesFail"); // false: every open hangs
    QTest::addColumn<int>("failure");
    QTest::addColumn<int>("fetches");
    QTest::addColumn<int>("opens");

    const int loop = int(PlaybackFailure::Loop);
    // A playlist that names only itself is fetched once, nothing is opened, and the result is
    // Loop.
    QTest::newRow("self only") << Playlists{"/a.asx=/a.asx"} << 30000 << true << loop << 1 << 0;
    QTest::newRow("two in a ring") << Playlists{"/a.asx=/b.asx", "/b.asx=/a.asx"} << 30000 << true << loop << 2 << 0;
    Playlists chain;
    for (int i = 0; i < 20; ++i)
        chain << QStringLiteral("/p%1.asx=/p%2.asx").arg(i).arg(i + 1);
    // Twenty playlists each point to the next one, with the first renamed to /a.asx; the chain is
    // longer than the cap, so the fetches stop at MaxAddressesTried.
    chain[0].replace(QStringLiteral("/p0.asx="), QStringLiteral("/a.asx="));
    QTest::newRow("endless chain stops at the cap")
        << chain << 30000 << true << int(PlaybackFailure::TooManyAddresses) << PlaybackSession::MaxAddressesTried << 0;

    // Distinct refused mirrors are no loop: the last real failure is told once the cap is reached.
    QStringList mirrors;
    for (int i = 0; i < 20; ++i)
        mirrors << QStringLiteral("http://127.0.0.1:1/m%1.ts").arg(i);
    // The mirrors point to port 1 on the loopback, not to this server, so they add no fetch; the
    // count of 1 shows that /ok.asx is never reached.
    QTest::newRow("refused mirrors, no loop")
        << Playlists{"/a.asx=" + mirrors.join(u',') + ",/ok.asx", "/ok.asx=rtsp://s.invalid/ok"} << 30000 << true
        << int(PlaybackFailure::Refused) << 1 << 0;
    QStringList dead;
    for (int i = 0; i < 25500; ++i)
        dead << QStringLiteral("rtsp://d.invalid/%1").arg(i);
    QTest::newRow("25500 dead entries stop at the cap")
        << Playlists{"/a.asx=" + dead.join(u',')} << 30000 << true << int(PlaybackFailure::Refused) << 1
        << PlaybackSession::MaxAddressesTried - 1;
    // The engine never answers, so the first open hangs until the 400 ms budget runs out; it fails
    // with TimedOut, and no second entry is tried.
    QTest::newRow("hanging entries stop at the time budget") << Playlists{"/a.asx=" + dead.mid(0, 40).join(u',')} << 400
                                                             << false << int(PlaybackFailure::TimedOut) << 1 << 1;
}

void TestPlaybackSession::loopsAndCaps()
{
    QFETCH(Playlists, playlists);
    QFETCH(int, openBudgetMs);
    QFETCH(bool, enginesFail);
    QFETCH(int, failure);
    QFETCH(int, fetches);
    QFETCH(int, opens);
    serve(playlists);
    makeSession();
    if (enginesFail)
        m_engine->failEveryOpen = PlaybackFailure::Refused;
    m_session->setOpenBudgetMs(openBudgetMs);
    m_session->setURL(m_server->url("/a.asx"));
    if (!enginesFail) {
        // Connecting until the budget is spent, not a moment less.
        QTRY_COMPARE_WITH_TIMEOUT(int(m_engine->opened.size()), opens, 10000);
        // One millisecond short of the budget the session is still connecting; the last
        // millisecond ends it.
        m_clock.advance(openBudgetMs - 1);
        QCOMPARE(m_session->stage(), PlaybackStage::Connecting);
        m_clock.advance(1);
    }
    QTRY_COMPARE_WITH_TIMEOUT(m_session->stage(), PlaybackStage::Failed, 10000);
    QCOMPARE(int(m_session->failure()), failure);
    // Counts the HTTP requests that reached this server, which are the playlist fetches.
    QCOMPARE(int(m_server->requests().size()), fetches);
    QCOMPARE(int(m_engine->opened.size()), opens);
    QVERIFY(m_engine->stops > 0); // nothing is left connecting behind the message
    settle();
    // After settle no late timer or reply has opened anything more, and the stage is still Failed.
    QCOMPARE(int(m_engine->opened.size()), opens);
    QCOMPARE(m_session->stage(), PlaybackStage::Failed);
}

void TestPlaybackSession::reconnectCountsAndTiming_data()
{
    QTest::addColumn<QList<int>>("delays");
    QTest::addColumn<int>("budgetMs");
    QTest::addColumn<int>("failedReopens"); // reopens that meet a dead server; -1: it never comes back
    QTest::addColumn<bool>("stableRuns");   // every reopen plays long enough to earn a full budget
    QTest::addColumn<int>("reopens");       // reopens in all
    QTest::addColumn<bool>("givesUp");

    // Reopens at 100, 300, 700, 1100 ms; the next (1500 ms) would be over the budget.
    QTest::newRow("server down: backoff until the budget is spent")
        << QList<int>{100, 200, 400} << 1300 << -1 << false << 4 << true;
    // The first two reopens, after 40 and 80 ms, are refused; the third, after 160 ms, plays, so
    // the session ends Playing after three reopens.
    QTest::newRow("server back after two failed reopens")
        << QList<int>{40, 80, 160} << 5000 << 2 << false << 3 << false;
    // With no delays listed, the session gives up on the first drop without any reopen.
    QTest::newRow("no reopens") << QList<int>{} << 500 << -1 << false << 0 << true;
    // Without the reset the second reopen (1000 ms) would be over the budget.
    QTest::newRow("stable runs earn them anew") << QList<int>{30, 1000} << 200 << 0 << true << 5 << false;
}

void TestPlaybackSession::reconnectCountsAndTiming()
{
    QFETCH(QList<int>, delays);
    QFETCH(int, budgetMs);
    QFETCH(int, failedReopens);
    QFETCH(bool, stableRuns);
    QFETCH(int, reopens);
    QFETCH(bool, givesUp);
    makeSession();
    PlaybackSession::ReconnectPolicy policy;
    policy.delaysMs = delays;
    policy.budgetMs = budgetMs;
    // stableRunMs 0 lets any play count as a stable run; 60000 is beyond every clock step in these
    // rows, so no run counts then.
    policy.stableRunMs = stableRuns ? 0 : 60000;
    m_session->setReconnectPolicy(policy);

    const QUrl live("mms://s.invalid/live");
    m_session->setURL(live.toString());
    Q_EMIT m_engine->playing();
    // Playing and then dropping starts the reconnect cycle.
    Q_EMIT m_engine->ended(PlaybackFailure::Interrupted);
    int n = 0;
    // The loop stops when the session leaves Reconnecting, or once the expected number of reopens
    // has been seen.
    while (m_session->stage() == PlaybackStage::Reconnecting && n < reopens) {
        ++n;
        QCOMPARE(m_session->statusText(), QStringLiteral("连接中断，正在重新连接…"));
        // With stable runs, each reopen waits the first delay again; otherwise the n-th reopen
        // waits the n-th delay, and after the end of the list the last delay repeats.
        const int delay = stableRuns ? delays.first() : delays.value(n - 1, delays.last());
        // Stopping one millisecond short shows that nothing reopens early; the next millisecond
        // must open exactly one more stream.
        m_clock.advance(delay - 1);
        QVERIFY2(m_engine->opened.size() == n, "reopened before its delay");
        m_clock.advance(1);
        QCOMPARE(m_engine->opened.size(), 1 + n);
        QCOMPARE(m_engine->opened.last(), live);
        if (stableRuns) {
            Q_EMIT m_engine->playing();
            Q_EMIT m_engine->ended(PlaybackFailure::Interrupted);
        } else if (failedReopens < 0 || n <= failedReopens) {
            Q_EMIT m_engine->openFailed(PlaybackFailure::Refused, {});
        } else {
            Q_EMIT m_engine->playing();
        }
    }
    QCOMPARE(n, reopens);
    if (givesUp) {
        QCOMPARE(m_session->stage(), PlaybackStage::Failed);
        QCOMPARE(m_session->failure(), PlaybackFailure::Interrupted);
        QCOMPARE(m_session->statusText(), QStringLiteral("错误：播放中断，连接已断开"));
    } else if (!stableRuns) {
        QCOMPARE(m_session->stage(), PlaybackStage::Playing);
    }
    if (!stableRuns) {
        settle();
        // Settling afterwards shows that no reopen is still pending.
        QCOMPARE(m_engine->opened.size(), 1 + n);
    }
}

void TestPlaybackSession::stoppedOrReplacedStreamIsNeverReopened()
{
    makeSession();
    PlaybackSession::ReconnectPolicy policy;
    // A single 50 ms delay, so a pending reopen fires exactly 50 ms after a drop.
    policy.delaysMs = {50};
    m_session->setReconnectPolicy(policy);

    m_session->setURL(QStringLiteral("mms://s.invalid/a"));
    Q_EMIT m_engine->playing();
    Q_EMIT m_engine->ended(PlaybackFailure::Interrupted);
    m_session->stop(); // the user stops while a reopen is pending
    QCOMPARE(m_session->stage(), PlaybackStage::Stopped);

    m_session->setURL(QStringLiteral("mms://s.invalid/b"));
    Q_EMIT m_engine->playing();
    Q_EMIT m_engine->ended(PlaybackFailure::Interrupted);
    // The drop of b left a reopen pending, and c replaces the URL before that reopen is due.
    m_session->setURL(QStringLiteral("rtsp://s.invalid/c")); // replaced while a reopen is pending
    // A full second passes, well past the 50 ms delay, yet neither a nor b is opened again; only
    // the open of c is recorded.
    m_clock.advance(1000);
    QCOMPARE(m_engine->opened,
             (QList<QUrl>{QUrl("mms://s.invalid/a"), QUrl("mms://s.invalid/b"), QUrl("rtsp://s.invalid/c")}));
    QCOMPARE(m_session->stage(), PlaybackStage::Connecting);

    // Replaced while a reopen meets a dead server: the failed reopen schedules nothing.
    Q_EMIT m_engine->playing();
    Q_EMIT m_engine->ended(PlaybackFailure::Interrupted);
    // The drop of c schedules a reopen, and at 50 ms that reopen makes the fourth open.
    m_clock.advance(50);
    QCOMPARE(m_engine->opened.size(), 4);
    m_session->setURL(QStringLiteral("rtsp://s.invalid/d"));
    Q_EMIT m_engine->openFailed(PlaybackFailure::Refused, {}); // about d now
    settle();
    // Only d's own open follows; the refused reopen of c does not schedule anything.
    QCOMPARE(m_engine->opened.size(), 5);
    QCOMPARE(m_engine->opened.last(), QUrl("rtsp://s.invalid/d"));
}

void TestPlaybackSession::replacedUrlNeverWins()
{
    LocalHttpServer::Response slow = LocalHttpServer::Response::data(asx({"rtsp://s.invalid/old"}), "video/x-ms-asf");
    // The playlist is sent 8 bytes at a time, every 20 ms, so its answer is still arriving when
    // the URL is replaced.
    slow.pieceSize = 8;
    slow.pieceDelayMs = 20;
    m_server->route("/old.asx", slow);
    m_server->route("/new.asx", LocalHttpServer::Response::data(asx({"rtsp://s.invalid/new"}), "video/x-ms-asf"));
    makeSession();
    QSignalSpy stages(m_session, &PlaybackSession::stageChanged);
    m_session->setURL(m_server->url("/old.asx"));
    QTRY_COMPARE_WITH_TIMEOUT(m_server->requestCount("/old.asx"), 1, 5000); // its answer is on the way
    m_session->setURL(m_server->url("/new.asx"));
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->opened.size(), 1, 5000);
    // Both answers are over (sent whole or broken off), and whatever they carried was looked at.
    QTRY_COMPARE_WITH_TIMEOUT(m_server->openConnections(), 0, 5000);
    settle();
    // Only the stream of the new playlist was ever opened, and the session still reports the new
    // URL.
    QCOMPARE(m_engine->opened, QList<QUrl>{QUrl("rtsp://s.invalid/new")});
    QCOMPARE(m_session->URL(), m_server->url("/new.asx"));
}

// The resolver's open answer goes to the engine with the address; a reopen asks anew. While a
// new URL is being looked at, nothing the engine says of what it still plays counts.
void TestPlaybackSession::answerIsHandedOverAndEarlierStreamSpeaksNotForTheNew()
{
    LocalHttpServer::Response live = LocalHttpServer::Response::generated(qint64(1) << 30, "video/mp2t");
    // The body is 1 << 30 bytes, with its end marked only by closing the connection, so the answer
    // stays open for the whole test.
    live.framing = LocalHttpServer::Response::Framing::CloseDelimited;
    m_server->route("/live.ts", live);
    LocalHttpServer::Response slow = LocalHttpServer::Response::data(asx({"rtsp://s.invalid/next"}), "video/x-ms-asf");
    slow.pieceSize = 8;
    slow.pieceDelayMs = 20;
    m_server->route("/slow.asx", slow);
    makeSession();

    m_session->setURL(m_server->url("/live.ts"));
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->opened.size(), 1, 5000);
    // The answer the resolver got for the URL is handed to the engine along with it.
    QCOMPARE(m_engine->handedOver.size(), 1);
    QVERIFY(m_engine->handedOver.first());
    QCOMPARE(m_engine->handedOver.first()->url(), QUrl(m_server->url("/live.ts")));
    // One request in all: the engine played from the answer it was handed, without fetching again.
    QCOMPARE(m_server->requestCount("/live.ts"), 1);
    Q_EMIT m_engine->playing();
    QCOMPARE(m_session->state(), PlaybackSession::State::Playing);

    // A drop is reopened by the engine on its own request: the first answer is spent.
    Q_EMIT m_engine->ended(PlaybackFailure::Interrupted);
    // The reopen comes after the clock moves 1000 ms, and it hands over no new answer; handedOver
    // stays at one.
    m_clock.advance(1000);
    QCOMPARE(m_engine->opened.size(), 2);
    QCOMPARE(m_engine->handedOver.size(), 1);
    Q_EMIT m_engine->playing();

    // What the engine says of the stream still playing while the new URL's playlist is read is
    // not the new URL's: not its playing, not its first picture, not its drop.
    QSignalSpy firstFrames(m_session, &PlaybackSession::firstFrame);
    m_session->setURL(m_server->url("/slow.asx"));
    // These signals follow the switch to /slow.asx and describe the old stream, so the checks
    // below show that none of them changed the session's state, stage, first picture or title.
    Q_EMIT m_engine->buffering(50);
    Q_EMIT m_engine->playing();
    Q_EMIT m_engine->frameRendered();
    Q_EMIT m_engine->titleChanged(QStringLiteral("old song"));
    Q_EMIT m_engine->ended(PlaybackFailure::Interrupted);
    QCOMPARE(m_session->state(), PlaybackSession::State::Opening);
    QCOMPARE(m_session->stage(), PlaybackStage::Connecting);
    QCOMPARE(firstFrames.size(), 0);
    QVERIFY(m_session->streamTitle().isEmpty());
    // Once the slow playlist has been read in full, its stream is opened as the third open.
    QTRY_COMPARE_WITH_TIMEOUT(m_engine->opened.size(), 3, 5000);
    QCOMPARE(m_engine->opened.last(), QUrl("rtsp://s.invalid/next"));
}

void TestPlaybackSession::failureTexts_data()
{
    QTest::addColumn<int>("failure");
    QTest::addColumn<QString>("text");
    // Rows: each failure kind with the status text shown for it.
    QTest::newRow("host") << int(PlaybackFailure::HostNotFound) << QStringLiteral("错误：找不到服务器");
    QTest::newRow("refused") << int(PlaybackFailure::Refused) << QStringLiteral("错误：服务器拒绝连接");
    QTest::newRow("404") << int(PlaybackFailure::NotFound) << QStringLiteral("错误：找不到该节目");
    QTest::newRow("not a stream") << int(PlaybackFailure::NotAStream) << QStringLiteral("错误：不是可播放的媒体流");
    QTest::newRow("timeout") << int(PlaybackFailure::TimedOut) << QStringLiteral("错误：连接超时");
    QTest::newRow("certificate") << int(PlaybackFailure::Certificate)
                                 << QStringLiteral("错误：服务器证书无效，连接不安全");
    QTest::newRow("other") << int(PlaybackFailure::Other) << QStringLiteral("错误：无法播放");
}

void TestPlaybackSession::failureTexts()
{
    QFETCH(int, failure);
    QFETCH(QString, text);
    makeSession();
    m_session->setURL(QStringLiteral("rtsp://s.invalid/live"));
    // Status text while the session is still connecting.
    QCOMPARE(m_session->statusText(), QStringLiteral("正在连接…"));
    // The failure is given with an empty second argument.
    Q_EMIT m_engine->openFailed(PlaybackFailure(failure), {});
    QCOMPARE(m_session->stage(), PlaybackStage::Failed);
    QCOMPARE(m_session->statusText(), text);
    // The next URL starts afresh.
    m_session->setURL(QStringLiteral("rtsp://s.invalid/next"));
    // A new URL clears the earlier failure and the failure text.
    QCOMPARE(m_session->failure(), PlaybackFailure::None);
    QCOMPARE(m_session->statusText(), QStringLiteral("正在连接…"));
}

void TestPlaybackSession::entriesPlayInSequence_data()
{
    // streams lists the addresses opened, in order; behaviour gives what each one does, at the
    // same index.
    QTest::addColumn<Playlists>("playlists");
    // Per stream opened, in order, what it does: "ends" (plays to its end), "fails" or "plays".
    QTest::addColumn<QStringList>("streams");
    QTest::addColumn<QStringList>("behaviour");
    QTest::addColumn<PlaybackStage>("finalStage");

    QTest::newRow("short intro, then the live stream")
        << Playlists{"/a.asx=rtsp://s.invalid/intro;mms://s.invalid/live"}
        << QStringList{"rtsp://s.invalid/intro", "mms://s.invalid/live"} << QStringList{"ends", "plays"}
        << PlaybackStage::Playing;
    QTest::newRow("a failing entry gives way to the next")
        << Playlists{"/a.asx=rtsp://s.invalid/intro;mms://s.invalid/live"}
        << QStringList{"rtsp://s.invalid/intro", "mms://s.invalid/live"} << QStringList{"fails", "plays"}
        << PlaybackStage::Playing;
    QTest::newRow("the last entry ends: stopped") << Playlists{"/a.asx=rtsp://s.invalid/intro;rtsp://s.invalid/outro"}
                                                  << QStringList{"rtsp://s.invalid/intro", "rtsp://s.invalid/outro"}
                                                  << QStringList{"ends", "ends"} << PlaybackStage::Stopped;
    // The entries of the nested playlist play in its place, before the entry that follows it.
    QTest::newRow("entries of a nested playlist in its place")
        << Playlists{"/a.asx=/b.asx;rtsp://s.invalid/after", "/b.asx=rtsp://s.invalid/b1;rtsp://s.invalid/b2"}
        << QStringList{"rtsp://s.invalid/b1", "rtsp://s.invalid/b2", "rtsp://s.invalid/after"}
        << QStringList{"ends", "ends", "plays"} << PlaybackStage::Playing;
}

void TestPlaybackSession::entriesPlayInSequence()
{
    QFETCH(Playlists, playlists);
    QFETCH(QStringList, streams);
    QFETCH(QStringList, behaviour);
    QFETCH(PlaybackStage, finalStage);
    serve(playlists);
    makeSession();
    QSignalSpy stages(m_session, &PlaybackSession::stageChanged);
    m_session->setURL(m_server->url("/a.asx"));
    for (int i = 0; i < streams.size(); ++i) {
        QTRY_COMPARE_WITH_TIMEOUT(m_engine->opened.size(), i + 1, 5000);
        QCOMPARE(m_engine->opened[i], QUrl(streams[i]));
        QCOMPARE(m_session->statusText(), QStringLiteral("正在连接…"));
        if (behaviour[i] == u"fails") {
            // A failing entry gets NotFound, and the loop moves on to the next stream without
            // waiting for it to play.
            Q_EMIT m_engine->openFailed(PlaybackFailure::NotFound, {});
            continue;
        }
        Q_EMIT m_engine->playing();
        QCOMPARE(m_session->stage(), PlaybackStage::Playing);
        // ended with None marks a stream played to its end, which moves the session on to the next
        // entry.
        if (behaviour[i] == u"ends")
            Q_EMIT m_engine->ended(PlaybackFailure::None);
    }
    QCOMPARE(m_session->stage(), finalStage);
    QCOMPARE(m_session->failure(), PlaybackFailure::None); // a failed entry that gave way is no failure
    settle();
    QCOMPARE(m_engine->opened.size(), streams.size());
    // After settle there is no extra open, and the final stage holds.
    QCOMPARE(m_session->stage(), finalStage);
}

// A main with no GUI, since no widgets are used in this file.
QTEST_GUILESS_MAIN(TestPlaybackSession)
#include "tst_playbacksession.moc"
