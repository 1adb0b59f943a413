/*
 * Unit tests for the platform helpers: property storage whose keys ignore case, position and size
 * conversion between twips and pixels, the single-instance claim built on abstract Unix socket
 * names, display keys, navigation filtering and renderer-crash recovery for embedded pages,
 * routing of links to the desktop, edge docking of child widgets, GPU and software-renderer
 * detection, and the guard that keeps the process off an autolaunched session bus. Most tests are
 * data driven: a slot ending in _data adds rows with QTest::newRow or addRow, and the slot of the
 * same name without the suffix reads each column with QFETCH and compares the result of one call.
 * The slots run in declaration order inside one QTEST_MAIN application. The root-only instance
 * test forks a child that holds a name, and sessionBusNeverAutolaunched changes environment
 * variables and puts them back.
 */
#include "BrowserControl.h"
#include "EdgeAlignment.h"
#include "media/RenderPath.h"
#include "Placement.h"
#include "PreviousInstance.h"
#include "ProcessSetup.h"
#include "PropertyBag.h"
#include "RecordingHost.h"
#include "RecordingNotifyArea.h"
#include "RecordingWebPage.h"
#include "Services.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QUuid>

#include <cstring>

#include <csignal>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

// Each slot ending in _data only adds rows; QTest calls the matching slot once per row, with the
// columns readable through QFETCH.
class TestPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void propertyBagKeysIgnoreCase();
    void placementRoundsAndConvertsTwips_data();
    void placementRoundsAndConvertsTwips();
    void previousInstanceClaim();
    void previousInstanceNameOfOtherUserIsNotRunning();
    void displayKeyOnePerDisplay_data();
    void displayKeyOnePerDisplay();
    void pageNavigationDecision_data();
    void pageNavigationDecision();
    void rendererRecovery_data();
    void rendererRecovery();
    void browserRoutesSchemes_data();
    void browserRoutesSchemes();
    void linkThatCannotOpenIsReported();
    void edgeAlignmentFollowsContainer();
    void gpuDeviceFromNodes_data();
    void gpuDeviceFromNodes();
    void renderPathFromRenderer_data();
    void renderPathFromRenderer();
    void sessionBusNeverAutolaunched_data();
    void sessionBusNeverAutolaunched();
};

void TestPlatform::propertyBagKeysIgnoreCase()
{
    // The writes and reads below use three spellings of one key, and the bag still ends with a
    // single entry.
    PropertyBag bag;
    bag.WriteProperty(QStringLiteral("Caption"), QStringLiteral("&OK"), QString());
    bag.WriteProperty(QStringLiteral("Enabled"), true, true); // the default is not stored
    QCOMPARE(bag.ReadProperty(QStringLiteral("CAPTION")).toString(), QStringLiteral("&OK"));
    // A value is stored under this key, so the fallback "x" passed here is not used.
    QCOMPARE(bag.ReadProperty(QStringLiteral("caption"), QStringLiteral("x")).toString(), QStringLiteral("&OK"));
    // The value written equalled the default given with it, so nothing was stored; the read after
    // this falls back to the default it passes, which is false here.
    QVERIFY(!bag.contains(QStringLiteral("enabled")));
    QCOMPARE(bag.ReadProperty(QStringLiteral("Enabled"), false).toBool(), false);
    // A write under another spelling replaces the entry rather than adding one, so size stays 1
    // and the first spelling reads "B".
    bag.WriteProperty(QStringLiteral("CAPTION"), QStringLiteral("B"), QString());
    QCOMPARE(bag.size(), 1);
    QCOMPARE(bag.ReadProperty(QStringLiteral("Caption")).toString(), QStringLiteral("B"));
}

void TestPlatform::placementRoundsAndConvertsTwips_data()
{
    QTest::addColumn<float>("value");
    QTest::addColumn<bool>("twips");
    QTest::addColumn<int>("pixels");
    // Twips convert at 15 per pixel, and halves round away from zero: 3300 / 15 = 220, 1740 / 15 =
    // 116, -60 / 15 = -4, 2.5 gives 3 and -2.5 gives -3.
    QTest::newRow("pixels exact") << 159.0f << false << 159;
    QTest::newRow("half rounds away") << 2.5f << false << 3;
    QTest::newRow("negative half") << -2.5f << false << -3;
    QTest::newRow("twips") << 3300.0f << true << 220;
    QTest::newRow("twips fraction") << 1740.0f << true << 116;
    QTest::newRow("negative twips") << -60.0f << true << -4;
}

void TestPlatform::placementRoundsAndConvertsTwips()
{
    QFETCH(float, value);
    QFETCH(bool, twips);
    QFETCH(int, pixels);
    QWidget parent;
    QWidget child(&parent);
    const auto unit = twips ? placement::Unit::Twips : placement::Unit::Pixels;
    placement::setLeft(&child, value, unit);
    placement::setTop(&child, value, unit);
    // Left and top are set from the same value, so the expected position has the same number on
    // both axes.
    QCOMPARE(child.pos(), QPoint(pixels, pixels));
    placement::setWidth(&child, value, unit);
    QCOMPARE(child.width(), std::max(0, pixels)); // a size below zero applies as zero
    // Reading back converts the pixel position into the asked unit, so in twips it gives pixels *
    // 15; for instance, 220 pixels read back as 3300.
    QCOMPARE(placement::left(&child, unit), twips ? float(pixels * 15) : float(pixels));
}

void TestPlatform::previousInstanceClaim()
{
    // A random name for each run keeps this test from meeting a claim left by another run or
    // another test.
    const QString name = QStringLiteral("lumivo-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    {
        const PreviousInstance first(name);
        QVERIFY(!first.wasRunningAtStart());
        // While first still holds the name, a second object with the same name reports that the
        // program is already running.
        const PreviousInstance second(name);
        QVERIFY(second.wasRunningAtStart());
    } // the holder goes away: the name is free again, no file left behind
    // Both objects were destroyed when the block ended, so the name can be claimed again.
    PreviousInstance first(name);
    QVERIFY(!first.wasRunningAtStart());

    // The program's own claim is given up when its last window goes, while the process lives on.
    first.release();
    // A temporary made right after release finds no holder; it claims the name and frees it again
    // when the statement ends.
    QVERIFY(!PreviousInstance(name).wasRunningAtStart());
}

// Another user binds the name first: this user's start is not "already running", and the
// next start of this user still meets its own first one.
void TestPlatform::previousInstanceNameOfOtherUserIsNotRunning()
{
    // The child has to switch to another user id, which needs root; without root the test is
    // skipped rather than failed.
    if (::geteuid() != 0)
        QSKIP("needs root to hold a name as another user");
    const QString name = QStringLiteral("lumivo-test-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QByteArray raw = name.toUtf8();
    // The child writes to this pipe only after its socket is bound, so the parent never checks the
    // name before it is taken.
    int ready[2];
    QVERIFY(::pipe(ready) == 0);
    const pid_t squatter = ::fork();
    if (squatter == 0) { // only system calls from here on
        // The group is set before the user, because once setuid drops root the child could no
        // longer change its group; each failing step exits with its own code.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(2);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        // The zero-initialised address leaves sun_path[0] at zero, which makes this an abstract
        // socket name; the name is copied after that byte.
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::memcpy(address.sun_path + 1, raw.constData(), size_t(raw.size()));
        // The length counts only the used bytes, with no terminator, so the bound name is exactly
        // the leading zero byte followed by the name.
        const auto length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + size_t(raw.size()));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 || ::listen(fd, 4) != 0)
            ::_exit(3);
        // One byte tells the parent that the name is bound; after that the child waits until the
        // guard below kills it.
        if (::write(ready[1], "x", 1) != 1)
            ::_exit(4);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    char byte = 0;
    const bool bound = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // The guard kills and reaps the child on every way out of this slot, including a failed
    // QVERIFY, which returns early.
    const auto stop = qScopeGuard([squatter] {
        ::kill(squatter, SIGKILL);
        ::waitpid(squatter, nullptr, 0);
    });
    QVERIFY2(bound, "the other user could not bind the name");

    // The name is held by another user, yet the program does not count as already running.
    const PreviousInstance first(name);
    QVERIFY(!first.wasRunningAtStart());
    // The claim moved on to the next name of the series: the squatter's name is the one we use.
    QFile sockets(QStringLiteral("/proc/net/unix"));
    QVERIFY(sockets.open(QIODevice::ReadOnly));
    const QByteArray table = sockets.readAll();
    // /proc/net/unix lists abstract names with a leading '@', so this line shows the name with the
    // suffix "~1" bound by first.
    QVERIFY(table.contains(" @" + raw + "~1\n"));
    // A second start by this user finds its own first claim under that suffixed name and reports
    // that the program is already running.
    QVERIFY(PreviousInstance(name).wasRunningAtStart());
}

void TestPlatform::displayKeyOnePerDisplay_data()
{
    // Columns: the Wayland display, the X11 display, the runtime folder, and the key expected from
    // displayKey for them.
    QTest::addColumn<QString>("wayland");
    QTest::addColumn<QString>("x11");
    QTest::addColumn<QString>("runtime");
    QTest::addColumn<QString>("key");
    // The local X server, however it is written.
    QTest::newRow(":0") << ""
                        << ":0"
                        << "/run/user/1000"
                        << ":0";
    // The screen number after the dot is dropped, so every screen of display 0 shares the key
    // ":0".
    QTest::newRow(":0.0") << ""
                          << ":0.0"
                          << "/run/user/1000"
                          << ":0";
    QTest::newRow("another screen of it") << ""
                                          << ":0.1"
                                          << "/run/user/1000"
                                          << ":0";
    // The local forms "unix:" and "unix/:" reduce to the bare ":" form.
    QTest::newRow("unix:0") << ""
                            << "unix:0"
                            << "/run/user/1000"
                            << ":0";
    QTest::newRow("unix:0.0") << ""
                              << "unix:0.0"
                              << "/run/user/1000"
                              << ":0";
    QTest::newRow("unix/:0") << ""
                             << "unix/:0"
                             << "/run/user/1000"
                             << ":0";
    // The X socket path for display 0 maps to the same key as ":0".
    QTest::newRow("socket path") << ""
                                 << "/tmp/.X11-unix/X0"
                                 << "/run/user/1000"
                                 << ":0";
    // The display number is read as a number, so ":00" becomes ":0", and the blanks around " :0 "
    // are trimmed.
    QTest::newRow("leading zero") << ""
                                  << ":00"
                                  << "/run/user/1000"
                                  << ":0";
    QTest::newRow("spaces around") << ""
                                   << " :0 "
                                   << "/run/user/1000"
                                   << ":0";
    QTest::newRow("another display") << ""
                                     << ":1.0"
                                     << "/run/user/1000"
                                     << ":1";
    // Over TCP, even to this machine, it may be another server (a forwarded display): kept apart.
    QTest::newRow("localhost") << ""
                               << "localhost:0"
                               << "/run/user/1000"
                               << "localhost:0";
    // The host name is lowercased and the screen is dropped, but the host stays part of the key.
    QTest::newRow("localhost screen, case") << ""
                                            << "LocalHost:0.0"
                                            << "/run/user/1000"
                                            << "localhost:0";
    // The "tcp/" protocol prefix is removed, leaving the host and the display number.
    QTest::newRow("tcp protocol") << ""
                                  << "tcp/localhost:10.0"
                                  << "/run/user/1000"
                                  << "localhost:10";
    QTest::newRow("remote host") << ""
                                 << "tv.example:10.0"
                                 << "/run/user/1000"
                                 << "tv.example:10";
    // What cannot be read stays as it is: never two displays on one name.
    QTest::newRow("no number") << ""
                               << ":x"
                               << "/run/user/1000"
                               << ":x";
    QTest::newRow("bad screen") << ""
                                << ":0.x"
                                << "/run/user/1000"
                                << ":0.x";
    QTest::newRow("signed") << ""
                            << ":+0"
                            << "/run/user/1000"
                            << ":+0";
    QTest::newRow("DECnet") << ""
                            << "node::0"
                            << "/run/user/1000"
                            << "node::0";
    QTest::newRow("other socket path") << ""
                                       << "/private/tmp/launch/org.x:0"
                                       << "/run/user/1000"
                                       << "/private/tmp/launch/org.x:0";
    // With neither display set, the key is empty.
    QTest::newRow("none") << ""
                          << ""
                          << "/run/user/1000"
                          << "";
    // Wayland first; a path in the runtime folder is its bare name.
    QTest::newRow("wayland") << "wayland-0"
                             << ":0"
                             << "/run/user/1000"
                             << "wayland-0";
    QTest::newRow("wayland path") << "/run/user/1000/wayland-0"
                                  << ""
                                  << "/run/user/1000"
                                  << "wayland-0";
    // A trailing slash on the runtime folder still lets the path shorten to its bare name.
    QTest::newRow("wayland path, folder with slash") << "/run/user/1000/wayland-0"
                                                     << ""
                                                     << "/run/user/1000/"
                                                     << "wayland-0";
    // Only a path that sits directly in the runtime folder is shortened; a path elsewhere, or one
    // level deeper, is kept whole.
    QTest::newRow("wayland path elsewhere") << "/tmp/wayland-0"
                                            << ""
                                            << "/run/user/1000"
                                            << "/tmp/wayland-0";
    QTest::newRow("wayland path below") << "/run/user/1000/x/wayland-0"
                                        << ""
                                        << "/run/user/1000"
                                        << "/run/user/1000/x/wayland-0";
}

void TestPlatform::displayKeyOnePerDisplay()
{
    QFETCH(QString, wayland);
    QFETCH(QString, x11);
    QFETCH(QString, runtime);
    QFETCH(QString, key);
    QCOMPARE(PreviousInstance::displayKey(wayland, x11, runtime), key);
}

void TestPlatform::pageNavigationDecision_data()
{
    // Columns: the URL, whether the program itself started the load rather than the page, and
    // whether the load is allowed.
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("byProgram");
    QTest::addColumn<bool>("loads");
    QTest::newRow("http by page") << "http://127.0.0.1:1/next.html" << false << true;
    QTest::newRow("https by page") << "https://example.invalid/" << false << true;
    // Scheme matching ignores case, so "HTTP" counts as http.
    QTest::newRow("upper-case scheme") << "HTTP://example.invalid/" << false << true;
    // The program may load http, file and about:blank pages.
    QTest::newRow("http by program") << "http://127.0.0.1:1/ad/ad.html" << true << true;
    QTest::newRow("file by program") << "file:///nonexistent.html" << true << true;
    QTest::newRow("about:blank by program") << "about:blank" << true << true;
    // A page never leaves the web: no desktop handler, no local file, no engine page.
    for (const char* url :
         {"tencent://message/?uin=1", "smb://10.0.0.1/share", "ssh://root@10.0.0.1", "mailto:a@b.invalid", "apt:vlc",
          "ftp://10.0.0.1/", "tel:+8610000", "irc://x.invalid/", "file:///etc/passwd", "chrome://gpu", "about:gpu",
          "view-source:http://x.invalid/", "javascript:alert(1)", "x-unknown:foo", ":nothing"})
        QTest::addRow("%s by page", url) << url << false << false;
    // A page may load these four local-content forms, although the same page may not load file: or
    // other about: pages.
    for (const char* url : {"about:blank", "about:srcdoc", "data:text/html,x", "blob:http://127.0.0.1:1/uuid"})
        QTest::addRow("%s by page", url) << url << false << true;
    // The program's own non-web links go to the desktop before a page sees them.
    QTest::newRow("tencent by program") << "tencent://message/?uin=1" << true << false;
    // data: is refused even for the program, although a page may load it.
    QTest::newRow("data by program") << "data:text/html,x" << true << false;
}

void TestPlatform::pageNavigationDecision()
{
    QFETCH(QString, url);
    QFETCH(bool, byProgram);
    QFETCH(bool, loads);
    // The byProgram column selects the NavigationSource passed to pageMayLoad.
    QCOMPARE(pageMayLoad(QUrl(url), byProgram ? NavigationSource::Program : NavigationSource::Page), loads);
}

void TestPlatform::rendererRecovery_data()
{
    // Events: 'e' the renderer ends, 'n' the program navigates; each with its time in seconds.
    // Actions: '-' none, 'r' reload, 'b' blank.
    QTest::addColumn<QString>("events");
    QTest::addColumn<QString>("actions");
    // Rows read "event letter, then seconds", separated by spaces; the actions string holds one
    // character for each event, in order.
    QTest::newRow("one end reloads") << "e0"
                                     << "r";
    // A second end only 5 s after the reload shows the blank page instead of reloading again.
    QTest::newRow("quick second end goes blank") << "e0 e5"
                                                 << "rb";
    QTest::newRow("blank stays blank") << "e0 e5 e6 e200"
                                       << "rb--";
    // Time is measured from the last reload: the end at 61 s reloads again, and the end at 70 s
    // comes only 9 s after that reload, so it goes blank.
    QTest::newRow("an end long after the reload reloads") << "e0 e61"
                                                          << "rr";
    QTest::newRow("and the clock restarts then") << "e0 e61 e70"
                                                 << "rrb";
    // After the blank page, a navigation by the program gives no action itself, and the next end
    // reloads again.
    QTest::newRow("the program's navigation starts afresh") << "e0 e5 n6 e7"
                                                            << "rb-r";
    // A navigation between two ends also resets the count, so the second end reloads instead of
    // going blank.
    QTest::newRow("navigation between two ends") << "e0 n1 e2"
                                                 << "r-r";
}

void TestPlatform::rendererRecovery()
{
    QFETCH(QString, events);
    QFETCH(QString, actions);
    RendererRecovery recovery;
    QString seen;
    for (const QString& step : events.split(u' ')) {
        // Any letter other than 'e' counts as a navigation by the program.
        const auto event =
            step[0] == u'e' ? RendererRecovery::Event::RendererEnded : RendererRecovery::Event::ProgramNavigated;
        // The seconds after the letter become milliseconds for handle, so "e61" passes 61000.
        switch (recovery.handle(event, step.mid(1).toLongLong() * 1000)) {
        case RendererRecovery::Action::None:
            seen += u'-';
            break;
        case RendererRecovery::Action::Reload:
            seen += u'r';
            break;
        case RendererRecovery::Action::ShowBlank:
            seen += u'b';
            break;
        }
    }
    // Each of the three actions adds one character, so a length mismatch means handle was asked
    // fewer times than expected.
    QCOMPARE(seen, actions);
}

void TestPlatform::browserRoutesSchemes_data()
{
    QTest::addColumn<QString>("url");
    // toPage: true when the URL should load in a page, false when it should go to the host's
    // desktop opener.
    QTest::addColumn<bool>("toPage");
    QTest::newRow("http") << "http://127.0.0.1:1/ad/ad.html" << true;
    QTest::newRow("https") << "https://example.invalid/" << true;
    QTest::newRow("file") << "file:///nonexistent.html" << true;
    QTest::newRow("tencent") << "tencent://message/?uin=10000" << false;
    QTest::newRow("mailto") << "mailto:someone@example.invalid" << false;
}

void TestPlatform::browserRoutesSchemes()
{
    QFETCH(QString, url);
    QFETCH(bool, toPage);
    RecordingHost host;
    RecordingNotifyArea tray;
    RecordingPages pages;
    // The services are built from recorders: loads made by pages land in pages.allLoads, and
    // desktop opens land in host.opened.
    const Services services{host, tray, pages.factory(), {}};
    BrowserControl browser(services, nullptr);
    browser.Navigate(url);
    // Exactly one of the two recorders gets the URL: a page load for http, https and file, and a
    // desktop open for any other scheme.
    QCOMPARE(pages.allLoads.size(), toPage ? 1 : 0);
    QCOMPARE(host.opened.size(), toPage ? 0 : 1);
    if (!toPage)
        QCOMPARE(host.opened[0].toString(), url);
}

void TestPlatform::linkThatCannotOpenIsReported()
{
    RecordingHost host;
    // The recording host is made to report that opening the link fails.
    host.openSucceeds = false;
    openLink(host, QStringLiteral("http://www.example.invalid/"));
    QCOMPARE(host.opened.size(), 1);
    // The failure gives exactly one message box, and its text names the link.
    QCOMPARE(host.boxes.size(), 1);
    QVERIFY(host.boxes[0].text.contains(QStringLiteral("http://www.example.invalid/")));
    QCOMPARE(host.endCalls, 0); // the program keeps running
}

void TestPlatform::edgeAlignmentFollowsContainer()
{
    QWidget window;
    // The starting size differs from the final size, so the checks below show that the strips
    // follow a resize and do not only reflect the size at align time.
    window.resize(739, 530);
    QWidget top(&window), bottom(&window), left(&window), right(&window);
    top.resize(10, 26);
    bottom.resize(10, 13);
    left.resize(7, 10);
    right.resize(6, 10);
    auto* edges = new EdgeAlignment(&window);
    edges->align(&top, EdgeAlignment::Edge::Top);
    edges->align(&bottom, EdgeAlignment::Edge::Bottom);
    edges->align(&left, EdgeAlignment::Edge::Left);
    edges->align(&right, EdgeAlignment::Edge::Right);
    window.show();
    window.resize(800, 600);
    // Top and bottom strips span the full width and keep their heights; bottom sits at 600 - 13 =
    // 587.
    QCOMPARE(top.geometry(), QRect(0, 0, 800, 26));
    QCOMPARE(bottom.geometry(), QRect(0, 587, 800, 13));
    // Side strips keep their widths and fill the space between the strips: 600 - 26 - 13 = 561
    // high, and the right one starts at x = 800 - 6 = 794.
    QCOMPARE(left.geometry(), QRect(0, 26, 7, 561));
    QCOMPARE(right.geometry(), QRect(794, 26, 6, 561));
    top.hide(); // a hidden strip gives its edge to the others
    // With top hidden, the left strip starts at 0 and is 587 high, reaching down to the bottom
    // strip.
    QCOMPARE(left.geometry(), QRect(0, 0, 7, 587));
}

void TestPlatform::gpuDeviceFromNodes_data()
{
    // Columns: the entry names found under /dev/dri, whether the vendor control device exists, and
    // whether a GPU device is expected to be possible.
    QTest::addColumn<QStringList>("driNodes");
    QTest::addColumn<bool>("nvidiaControl");
    QTest::addColumn<bool>("possible");
    QTest::newRow("no /dev/dri (container, VM)") << QStringList() << false << false;
    // A by-path folder alone is not a device node, so it does not count.
    QTest::newRow("only the by-path folder") << QStringList{QStringLiteral("by-path")} << false << false;
    QTest::newRow("card and render node")
        << QStringList{QStringLiteral("card0"), QStringLiteral("renderD128")} << false << true;
    QTest::newRow("render node alone") << QStringList{QStringLiteral("renderD129")} << false << true;
    // The vendor control device is enough on its own, even without any DRM nodes.
    QTest::newRow("NVIDIA without DRM nodes") << QStringList() << true << true;
}

void TestPlatform::gpuDeviceFromNodes()
{
    QFETCH(QStringList, driNodes);
    QFETCH(bool, nvidiaControl);
    QFETCH(bool, possible);
    QCOMPARE(gpuDevicePossible(driNodes, nvidiaControl), possible);
}

void TestPlatform::renderPathFromRenderer_data()
{
    QTest::addColumn<QString>("renderer");
    QTest::addColumn<bool>("software");
    // Names of software rasterisers count as software; the hardware renderer strings below mention
    // LLVM too, so a mention of LLVM alone does not decide it.
    QTest::newRow("llvmpipe") << "llvmpipe (LLVM 15.0.6, 256 bits)" << true;
    QTest::newRow("softpipe") << "softpipe" << true;
    // A string of one blank stands for a missing renderer name, and it counts as software.
    QTest::newRow("no renderer string") << " " << true;
    QTest::newRow("Intel") << "Mesa Intel(R) UHD Graphics 620 (KBL GT2)" << false;
    QTest::newRow("AMD") << "AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)" << false;
}

void TestPlatform::renderPathFromRenderer()
{
    QFETCH(QString, renderer);
    QFETCH(bool, software);
    QCOMPARE(renderPathForRenderer(renderer) == RenderPath::Software, software);
}

void TestPlatform::sessionBusNeverAutolaunched_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("busInRuntimeFolder");
    QTest::addColumn<QByteArray>("expected");
    // An address that is already given is kept; with no address but a "bus" entry in the runtime
    // folder, the variable stays unset; with neither, it becomes "disabled:".
    QTest::newRow("desktop names its bus")
        << QByteArray("unix:path=/run/user/1000/bus") << false << QByteArray("unix:path=/run/user/1000/bus");
    QTest::newRow("bus in the runtime folder") << QByteArray() << true << QByteArray();
    QTest::newRow("no bus anywhere") << QByteArray() << false << QByteArray("disabled:");
}

void TestPlatform::sessionBusNeverAutolaunched()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, busInRuntimeFolder);
    QFETCH(QByteArray, expected);
    // Both variables are saved, because the slot changes them for the whole process.
    const QByteArray savedAddress = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    const QByteArray savedRuntime = qgetenv("XDG_RUNTIME_DIR");
    QTemporaryDir runtime;
    QVERIFY(runtime.isValid());
    if (busInRuntimeFolder) {
        // Creating the empty file is enough here; nothing is written into it.
        QFile bus(runtime.filePath(QStringLiteral("bus")));
        QVERIFY(bus.open(QIODevice::WriteOnly));
    }
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    if (address.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", address);

    processsetup::keepOffAutolaunchedBus();
    // The result is read before the environment is put back.
    const QByteArray got = qgetenv("DBUS_SESSION_BUS_ADDRESS");

    // The environment is restored before QCOMPARE, because a failing QCOMPARE returns from the
    // slot and would otherwise leave the changed variables to the tests after it.
    qputenv("XDG_RUNTIME_DIR", savedRuntime);
    if (savedAddress.isEmpty())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", savedAddress);
    QCOMPARE(got, expected);
}

QTEST_MAIN(TestPlatform)
#include "tst_platform.moc"
