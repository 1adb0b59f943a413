/*
 * Tests WindowRegistry, the singleton that loads, shows, unloads and switches Form windows. init
 * gives each test a fresh RecordingHost and Services and installs a last-unload callback that
 * counts into m_ends. cleanup unloads every window and flushes deferred deletes before it clears
 * the callback and deletes those objects. g_loads counts Form_Load calls across all window
 * classes, so a test can tell a fresh load from a window that is only brought forward.
 */
#include "RecordingHost.h"
#include "RecordingNotifyArea.h"
#include "Services.h"
#include "WindowRegistry.h"

#include <QTest>

namespace {
int g_loads = 0;

class WindowA : public Form
{
public:
    void Form_Load() override
    {
        ++g_loads;
        loadedValue = 1;
    }
    int loadedValue = 0;
};

class WindowB : public Form
{
public:
    void Form_Load() override { ++g_loads; }
};

class SelfUnloading : public Form
{
public:
    void Form_Load() override { unloadMe(); }
};

// Unloaded windows are deleted later, so flushing DeferredDelete events is what turns a QPointer
// to an unloaded window null.
void settle() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
} // namespace

class TestWindowRegistry : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void showLoadsOnceThenBringsForward();
    void unloadDiscardsAndReloadRunsLoadAgain();
    void processEndsOnlyWhenLastWindowGoes();
    void switchUnloadsThenShowsTarget();
    void windowManagerCloseUnloads();
    void loadThatUnloadsItselfNeverShows();

private:
    int m_ends = 0;
    RecordingHost* m_host = nullptr;
    RecordingNotifyArea m_tray;
    Services* m_services = nullptr;
};

void TestWindowRegistry::init()
{
    g_loads = 0;
    m_ends = 0;
    m_host = new RecordingHost;
    m_services = new Services{*m_host, m_tray, {}, {}};
    WindowRegistry::instance().setServices(m_services);
    WindowRegistry::instance().setOnLastUnload([this] { ++m_ends; });
}

void TestWindowRegistry::cleanup()
{
    // Windows are unloaded and their deletions run first, so no loaded window remains when the
    // services the registry was given are deleted below.
    WindowRegistry::instance().unloadAll();
    settle();
    WindowRegistry::instance().setOnLastUnload({});
    WindowRegistry::instance().setServices(nullptr);
    delete m_services;
    delete m_host;
}

void TestWindowRegistry::showLoadsOnceThenBringsForward()
{
    auto& reg = WindowRegistry::instance();
    WindowA* a = reg.show<WindowA>();
    QVERIFY(a && a->isVisible());
    QCOMPARE(g_loads, 1);
    a->loadedValue = 42;
    a->hide();
    // A second show on a hidden but loaded window returns the same object without running
    // Form_Load again.
    QCOMPARE(reg.show<WindowA>(), a);
    QCOMPARE(g_loads, 1);
    QCOMPARE(a->loadedValue, 42); // brought forward unchanged
    QVERIFY(a->isVisible());
    QCOMPARE(reg.open<WindowA>(), a);
    QCOMPARE(reg.loadedCount(), 1);
}

void TestWindowRegistry::unloadDiscardsAndReloadRunsLoadAgain()
{
    auto& reg = WindowRegistry::instance();
    QPointer<WindowA> first = reg.show<WindowA>();
    reg.show<WindowB>();
    reg.unload(first);
    QVERIFY(!reg.find<WindowA>());
    settle();
    QVERIFY(first.isNull());
    WindowA* second = reg.show<WindowA>();
    // One load for the first WindowA, one for WindowB and one for the fresh WindowA gives 1 + 1 +
    // 1 = 3.
    QCOMPARE(g_loads, 3);
    QCOMPARE(second->loadedValue, 1);
}

void TestWindowRegistry::processEndsOnlyWhenLastWindowGoes()
{
    auto& reg = WindowRegistry::instance();
    WindowA* a = reg.show<WindowA>();
    WindowB* b = reg.show<WindowB>();
    b->hide(); // hidden but loaded keeps the process alive
    reg.unload(a);
    QCOMPARE(m_ends, 0);
    reg.unload(b);
    QCOMPARE(m_ends, 1);
    reg.unload(b); // unloading twice is harmless
    QCOMPARE(m_ends, 1);
}

void TestWindowRegistry::switchUnloadsThenShowsTarget()
{
    auto& reg = WindowRegistry::instance();
    WindowA* a = reg.show<WindowA>();
    WindowB* b = reg.switchFrom<WindowB>(a);
    QVERIFY(b && b->isVisible());
    QVERIFY(!reg.find<WindowA>());
    QCOMPARE(reg.loadedCount(), 1);
    QCOMPARE(m_ends, 0); // the window in between never counts as the last
}

void TestWindowRegistry::windowManagerCloseUnloads()
{
    auto& reg = WindowRegistry::instance();
    WindowA* a = reg.show<WindowA>();
    // This accepts either a refused close or a close that has already removed the window; the next
    // lines require the removal and the end callback in both cases.
    QVERIFY(a->close() == false || !reg.find<WindowA>());
    QVERIFY(!reg.find<WindowA>());
    QCOMPARE(m_ends, 1);
}

void TestWindowRegistry::loadThatUnloadsItselfNeverShows()
{
    QCOMPARE(WindowRegistry::instance().show<SelfUnloading>(), nullptr);
    // The self-unload during Form_Load leaves no window loaded, so the last-unload callback runs
    // once even though nothing was shown.
    QCOMPARE(m_ends, 1);
}

QTEST_MAIN(TestWindowRegistry)
#include "tst_windowregistry.moc"
