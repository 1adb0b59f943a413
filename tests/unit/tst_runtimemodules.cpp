#include "DeferredPlaybackEngine.h"
#include "RuntimeModules.h"
#include "VideoSurfaces.h"

#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QVBoxLayout>
#include <QWidget>

namespace {

// Counts clearPicture calls, so a test can check that clearing the frame reaches the engine's own
// surface and not the frame itself.
class CountingSurface : public QWidget, public VideoSurface
{
public:
    using QWidget::QWidget;
    void clearPicture() override { ++clears; }
    int clears = 0;
};

// Logs every call in order, and hands out a surface, as the real engine does.
class LoggingEngine : public PlaybackEngine, public VideoOutput
{
    Q_OBJECT
public:
    // Each override logs in the same "verb arg" form that apply() parses, so a data row's expected
    // list compares directly with the log, e.g. setMute(false) is expected to log "mute 0".
    void open(const QUrl& url) override { log << QStringLiteral("open ") + url.toString(); }
    void stop() override { log << QStringLiteral("stop"); }
    void setPaused(bool p) override { log << QStringLiteral("paused %1").arg(p); }
    void setVolume(int v) override { log << QStringLiteral("volume %1").arg(v); }
    void setMute(bool m) override { log << QStringLiteral("mute %1").arg(m); }
    void setStretchToFit(bool s) override { log << QStringLiteral("stretch %1").arg(s); }
    void seek(double s) override { log << QStringLiteral("seek %1").arg(s); }
    // Keeps the created widget so tests can inspect its parent, geometry, visibility and clear
    // count; the parent widget owns it.
    QWidget* createVideoSurface(QWidget* parent) override
    {
        surface = new CountingSurface(parent);
        return surface;
    }

    QStringList log;
    CountingSurface* surface = nullptr;
};

} // namespace

// The stand-in that lets a player exist before the engine's module is loaded, and where the
// modules are looked for.
class TestRuntimeModules : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void callsBeforeTheEngineReplayInOrder_data();
    void callsBeforeTheEngineReplayInOrder();
    void reportsOfTheEngineAreTheStandInsOwn();
    void realSurfaceFillsTheFrame();
    void onlyAnOpenBeforeTheEngineAsksForIt();
    void moduleFolders_data();
    void moduleFolders();
    void builtInModuleNeedsNoFile();
    void preparedLoadReportsOnTheGuiThread();
};

void TestRuntimeModules::callsBeforeTheEngineReplayInOrder_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<QStringList>("expected");

    // Volume, mute and stretch stand for the settings a control pushes as soon as it is built.
    const QStringList settings{QStringLiteral("volume 50"), QStringLiteral("mute 0"), QStringLiteral("stretch 0")};
    // What the control sets at once, then the click that came before the engine.
    QTest::newRow("click before the engine")
        << settings + QStringList{QStringLiteral("open http://a/1")} << QStringList{}
        << settings + QStringList{QStringLiteral("open http://a/1")};
    // A second click and a stop in between: every call in its order; the last open wins in the engine.
    QTest::newRow("clicks and a stop") << QStringList{QStringLiteral("open http://a/1"), QStringLiteral("stop"),
                                                      QStringLiteral("open http://a/2"), QStringLiteral("paused 1")}
                                       << QStringList{}
                                       << QStringList{QStringLiteral("open http://a/1"), QStringLiteral("stop"),
                                                      QStringLiteral("open http://a/2"), QStringLiteral("paused 1")};
    // Calls after the hand-over go straight through, after the kept ones.
    QTest::newRow("kept, then direct") << QStringList{QStringLiteral("volume 10")}
                                       << QStringList{QStringLiteral("open http://a/3"), QStringLiteral("seek 5")}
                                       << QStringList{QStringLiteral("volume 10"), QStringLiteral("open http://a/3"),
                                                      QStringLiteral("seek 5")};
    // With an empty queue, become() replays nothing and the later stop goes straight through.
    QTest::newRow("nothing before") << QStringList{} << QStringList{QStringLiteral("stop")}
                                    << QStringList{QStringLiteral("stop")};
}

static void apply(PlaybackEngine& e, const QString& call)
{
    const QString verb = call.section(u' ', 0, 0);
    const QString arg = call.section(u' ', 1);
    if (verb == u"open")
        e.open(QUrl(arg));
    else if (verb == u"stop")
        e.stop();
    else if (verb == u"paused")
        e.setPaused(arg == u"1");
    else if (verb == u"volume")
        e.setVolume(arg.toInt());
    else if (verb == u"mute")
        e.setMute(arg == u"1");
    else if (verb == u"stretch")
        e.setStretchToFit(arg == u"1");
    else if (verb == u"seek")
        e.seek(arg.toDouble());
}

void TestRuntimeModules::callsBeforeTheEngineReplayInOrder()
{
    QFETCH(QStringList, before);
    QFETCH(QStringList, after);
    QFETCH(QStringList, expected);

    DeferredPlaybackEngine deferred;
    for (const QString& call : before)
        apply(deferred, call);
    // Every call is queued on its own, with none merged: the "clicks and a stop" row leaves four
    // pending calls, both opens included.
    QCOMPARE(deferred.pendingCalls(), size_t(before.size()));

    auto real = std::make_unique<LoggingEngine>();
    LoggingEngine* engine = real.get();
    // become() replays the queue to the real engine in order and empties it, which the next
    // compare checks.
    deferred.become(std::move(real));
    QCOMPARE(deferred.pendingCalls(), size_t(0));
    for (const QString& call : after)
        apply(deferred, call);
    QCOMPARE(engine->log, expected);

    // A second engine never replaces the first.
    deferred.become(std::make_unique<LoggingEngine>());
    // real() must still return the first engine after a second become().
    QCOMPARE(deferred.real(), engine);
}

void TestRuntimeModules::reportsOfTheEngineAreTheStandInsOwn()
{
    DeferredPlaybackEngine deferred;
    auto real = std::make_unique<LoggingEngine>();
    LoggingEngine* engine = real.get();
    deferred.become(std::move(real));

    QSignalSpy connected(&deferred, &PlaybackEngine::connected);
    QSignalSpy buffering(&deferred, &PlaybackEngine::buffering);
    QSignalSpy playing(&deferred, &PlaybackEngine::playing);
    QSignalSpy paused(&deferred, &PlaybackEngine::pausedChanged);
    QSignalSpy frames(&deferred, &PlaybackEngine::frameRendered);
    QSignalSpy failed(&deferred, &PlaybackEngine::openFailed);
    QSignalSpy ended(&deferred, &PlaybackEngine::ended);
    QSignalSpy position(&deferred, &PlaybackEngine::positionChanged);
    QSignalSpy titles(&deferred, &PlaybackEngine::titleChanged);
    Q_EMIT engine->connected();
    Q_EMIT engine->buffering(40);
    Q_EMIT engine->playing();
    Q_EMIT engine->pausedChanged(true);
    Q_EMIT engine->frameRendered();
    Q_EMIT engine->openFailed(PlaybackFailure::NotFound, QStringLiteral("404"));
    Q_EMIT engine->ended(PlaybackFailure::Interrupted);
    // Only the first argument, the position, is checked.
    Q_EMIT engine->positionChanged(3.5, 0);
    Q_EMIT engine->titleChanged(QStringLiteral("歌名"));

    QCOMPARE(connected.size(), 1);
    QCOMPARE(buffering.value(0).value(0).toInt(), 40);
    QCOMPARE(playing.size(), 1);
    QCOMPARE(paused.value(0).value(0).toBool(), true);
    QCOMPARE(frames.size(), 1);
    QCOMPARE(failed.value(0).value(0).value<PlaybackFailure>(), PlaybackFailure::NotFound);
    QCOMPARE(failed.value(0).value(1).toString(), QStringLiteral("404"));
    QCOMPARE(ended.value(0).value(0).value<PlaybackFailure>(), PlaybackFailure::Interrupted);
    QCOMPARE(position.value(0).value(0).toDouble(), 3.5);
    QCOMPARE(titles.value(0).value(0).toString(), QStringLiteral("歌名")); // a radio's song reaches the window
}

// The frame is handed out before any engine exists; after become() the engine's surface must be
// its child, fill it, follow its resizes and take its clears.
void TestRuntimeModules::realSurfaceFillsTheFrame()
{
    QWidget player;
    player.resize(320, 200);
    DeferredPlaybackEngine deferred;
    QWidget* frame = deferred.createVideoSurface(&player);
    frame->setGeometry(10, 20, 300, 150);
    player.show();
    QVERIFY(QTest::qWaitForWindowExposed(&player));
    // The control clears the picture through the frame: nothing to clear before the engine.
    auto* asSurface = dynamic_cast<VideoSurface*>(frame);
    QVERIFY(asSurface);
    // Clearing before the engine has a surface must do nothing visible, and the surface's count
    // shows it was not created yet.
    asSurface->clearPicture();

    auto real = std::make_unique<LoggingEngine>();
    LoggingEngine* engine = real.get();
    deferred.become(std::move(real));
    QVERIFY(engine->surface);
    QCOMPARE(engine->surface->parentWidget(), frame);
    // QTRY_COMPARE keeps running events while it waits, since the surface may follow the frame
    // only after layout or resize events; here the expected value is (0, 0, 300, 150).
    QTRY_COMPARE(engine->surface->geometry(), frame->rect());
    QVERIFY(engine->surface->isVisible());
    frame->resize(200, 100);
    QTRY_COMPARE(engine->surface->geometry(), QRect(0, 0, 200, 100));
    asSurface->clearPicture();
    // Only the clear made after become() reaches the surface, so the count is 1.
    QCOMPARE(engine->surface->clears, 1);
}

// wanted is emitted only for an open before the engine: setVolume and stop do not emit it, and an
// open after become() does not emit it again.
void TestRuntimeModules::onlyAnOpenBeforeTheEngineAsksForIt()
{
    DeferredPlaybackEngine deferred;
    QSignalSpy wanted(&deferred, &DeferredPlaybackEngine::wanted);
    deferred.setVolume(20);
    deferred.stop();
    QCOMPARE(wanted.size(), 0);
    deferred.open(QUrl(QStringLiteral("http://a/1")));
    QCOMPARE(wanted.size(), 1);
    deferred.become(std::make_unique<LoggingEngine>());
    deferred.open(QUrl(QStringLiteral("http://a/2")));
    QCOMPARE(wanted.size(), 1);
}

// Expected order: the lib/lumivo/modules folder one level above the executable's folder, then the
// executable's folder itself with no trailing slash.
void TestRuntimeModules::moduleFolders_data()
{
    QTest::addColumn<QString>("executableDir");
    QTest::addColumn<QStringList>("expected");
    // Installed: the private library folder beside bin; then beside the executable.
    QTest::newRow("installed") << QStringLiteral("/usr/bin")
                               << QStringList{QStringLiteral("/usr/lib/lumivo/modules"), QStringLiteral("/usr/bin")};
    // A build folder: build/app/../lib/lumivo/modules.
    QTest::newRow("build folder") << QStringLiteral("/src/build/app/")
                                  << QStringList{QStringLiteral("/src/build/lib/lumivo/modules"),
                                                 QStringLiteral("/src/build/app")};
    // A portable copy in a folder whose name has spaces and Chinese: everything beside the program.
    QTest::newRow("portable copy") << QStringLiteral("/home/u/下载/Lumivo 5.5")
                                   << QStringList{QStringLiteral("/home/u/下载/lib/lumivo/modules"),
                                                  QStringLiteral("/home/u/下载/Lumivo 5.5")};
}

void TestRuntimeModules::moduleFolders()
{
    QFETCH(QString, executableDir);
    QFETCH(QStringList, expected);
    QCOMPARE(runtimemodules::folders(executableDir), expected);
}

// Only the address of builtInEntry serves as the module's entry pointer; the test compares
// addresses and never calls it.
static int builtInCalls = 0;
static void builtInEntry() { ++builtInCalls; }

void TestRuntimeModules::builtInModuleNeedsNoFile()
{
    using runtimemodules::Module;
    // A built-in module counts as loaded without any file; entry() returns the given pointer and
    // leaves the error text as it was.
    runtimemodules::provideBuiltIn(Module::Web, reinterpret_cast<void*>(&builtInEntry));
    QVERIFY(runtimemodules::isLoaded(Module::Web));
    QString error = QStringLiteral("untouched");
    QCOMPARE(runtimemodules::entry(Module::Web, &error), reinterpret_cast<void*>(&builtInEntry));
    QCOMPARE(error, QStringLiteral("untouched"));

    QObject context;
    bool called = false;
    // For a module that is already loaded, the callback is still queued to the event loop and not
    // run inside whenLoaded.
    runtimemodules::whenLoaded(Module::Web, &context, [&called] { called = true; });
    QVERIFY(!called); // from the event loop, never inside the call
    QTRY_VERIFY(called);
}

// A load begun ahead (a channel selected) runs off the GUI thread; its outcome reaches the waiters on the GUI thread, once, and entry() then answers without a retry.
void TestRuntimeModules::preparedLoadReportsOnTheGuiThread()
{
    using runtimemodules::Module;
    // Precondition: no earlier test in this process has loaded Playback, or the callback would not
    // test the prepared load.
    QVERIFY(!runtimemodules::isLoaded(Module::Playback));
    QObject context;
    int calls = 0;
    QThread* calledOn = nullptr;
    runtimemodules::whenLoaded(Module::Playback, &context, [&] {
        ++calls;
        calledOn = QThread::currentThread();
    });
    runtimemodules::prepare(Module::Playback);
    // While the first load is under way, calls stays at 1, which shows a second prepare starts no
    // second load.
    runtimemodules::prepare(Module::Playback); // under way: not a second load
    QTRY_COMPARE(calls, 1);
    // The load runs off the GUI thread, yet the callback must run on the test's own thread.
    QCOMPARE(calledOn, QThread::currentThread());
    // Where the build puts the module, it is found; elsewhere the places tried are named.
    QString error;
    const void* entry = runtimemodules::entry(Module::Playback, &error);
    // Whether or not the module file exists where the build puts it, entry() and isLoaded() must
    // agree.
    QCOMPARE(entry != nullptr, runtimemodules::isLoaded(Module::Playback));
    if (!entry)
        QVERIFY2(error.contains(QStringLiteral("lumivo-playback.so")) && error.contains(QStringLiteral("(missing)")),
                 qPrintable(error));
    // Waiting gives any late second delivery a chance to arrive before the count is checked again.
    QTest::qWait(50);
    QCOMPARE(calls, 1);
}

// QTEST_MAIN builds the application object and runs each private slot, using the _data rows where
// given; the moc include supplies the Q_OBJECT code for the classes in this file.
QTEST_MAIN(TestRuntimeModules)
#include "tst_runtimemodules.moc"
