/*
 * Tests the radio window Form5 as the WindowRegistry shows it, with a fresh WindowFixture built in
 * init and deleted in cleanup. The fixture records tray icons and calls, page loads, player
 * engines and program ends, and the assertions read those records. Each test shows the window
 * through showRadio and then drives it: it triggers menu actions looked up by key in builtMenus,
 * clicks Label1, feeds tray mouse messages or calls mediaKeys. The results are compared with
 * RadioStationTable and with the fixture's records. The helpers in the anonymous namespace walk an
 * action's chain of enclosing menus and count leaf items so menus can be checked against the
 * table.
 */
#include "BrowserControl.h"
#include "DesktopNotifyArea.h"
#include "Form1.h"
#include "Form5.h"
#include "LinkLabel.h"
#include "MediaPlayer.h"
#include "MprisPlayer.h"
#include "ProcessSetup.h"
#include "RadioStationTable.h"
#include "RegisterWindows.h"
#include "WindowFixture.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScopeGuard>
#include <QTest>

namespace {

// Stand-ins for windows other developers build; only whether they are loaded and shown matters.
class AboutStandIn : public Form
{};
class WebTvStandIn : public Form
{};

// The keys of the menus enclosing an item, outermost first, joined by '/'. The bar's own overflow
// menu, which has no name, may list the titles too: it does not count.
QString menuPathOf(const QAction* action)
{
    QStringList path;
    const QAction* at = action;
    // Climbs one menu per pass: it finds the first named QMenu holding the current action, records
    // its key, then continues from that menu's own menuAction, so a station two deep gives e.g.
    // "gn/zj/zjhz". It stops when only the bar or unnamed menus hold the action, so a bar-level
    // item gives an empty string.
    while (at) {
        const QMenu* menu = nullptr;
        for (QObject* o : at->associatedObjects()) {
            menu = qobject_cast<QMenu*>(o);
            if (menu && !menu->objectName().isEmpty())
                break;
            // Reset so that an unnamed match, such as the bar's overflow menu, is not kept once
            // the loop ends without a named one.
            menu = nullptr;
        }
        if (!menu)
            break;
        path.prepend(menu->objectName());
        at = menu->menuAction();
    }
    return path.join(u'/');
}

// Counts leaves only: a sub-menu entry adds the items beneath it, not itself, so a menu with 3
// stations and one sub-menu of 2 gives 5, and an empty menu gives 0.
int itemsUnder(const QMenu* menu)
{
    int n = 0;
    for (const QAction* a : menu->actions())
        n += a->menu() ? itemsUnder(a->menu()) : 1;
    return n;
}

QStringList mmsStations()
{
    QStringList keys;
    for (const MenuRow& row : RadioStationTable::table().rows())
        if (!row.isMenu && row.value.startsWith(u"mms://"))
            keys << row.key;
    return keys;
}

} // namespace

class TestForm5 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The program's fonts, whose metrics the control bar's rows are laid out for.
    void initTestCase()
    {
        processsetup::afterApplication();
        processsetup::setApplicationIcon();
    }
    // Declared first among the tests, so it runs right after initTestCase; QtTest still wraps it
    // in init and cleanup like the others.
    void controlBarKeepsClearOfTheLink();
    void init();
    void cleanup();
    void windowAndControls();
    void menuBarOrder();
    void stationItemsMatchTable();
    void stationCounts_data();
    void stationCounts();
    void stationItems_data();
    void stationItems();
    void stationClicks_data();
    void stationClicks();
    void quickClicksLeaveOnlyTheLast();
    void crossLinks_data();
    void crossLinks();
    void zxhFillsRecordAndHides();
    void trayCallback_data();
    void trayCallback();
    void trayDecodingInTwips_data();
    void trayDecodingInTwips();
    void shownFromAnotherWindowKeepsIcon();
    void noNotificationAreaKeepsWindowShown();
    void desktopWithoutTrayKeepsWindowShown();
    void unloadRemovesIcon_data();
    void unloadRemovesIcon();
    void desktopRaise_data();
    void desktopRaise();
    void nowPlayingTitle_data();
    void nowPlayingTitle();

private:
    Form5* showRadio();
    // The fixture's most recently made engine, which the tests take as the one the shown window's
    // player drives; it is only meaningful after showRadio.
    FakeVideoEngine* engine() const { return m_fixture->engines.last(); }

    // Owned here, built anew before each test and deleted after it, so no recorded calls carry
    // from one test to the next.
    WindowFixture* m_fixture = nullptr;
};

void TestForm5::init()
{
    m_fixture = new WindowFixture;
    registerWindows();
    // crossLinks expects these two names to be shown and visible when the help items are
    // triggered; the windows themselves are empty Form subclasses.
    WindowRegistry::instance().registerWindow<AboutStandIn>(QStringLiteral("Form2"));
    WindowRegistry::instance().registerWindow<WebTvStandIn>(QStringLiteral("Form3"));
}

void TestForm5::cleanup()
{
    delete m_fixture;
    m_fixture = nullptr;
}

Form5* TestForm5::showRadio()
{
    // Showing an already loaded window returns the same instance rather than a new one, as
    // shownFromAnotherWindowKeepsIcon checks.
    auto* form = qobject_cast<Form5*>(WindowRegistry::instance().show(QStringLiteral("Form5")));
    Q_ASSERT(form);
    return form;
}

void TestForm5::windowAndControls()
{
    Form5* form = showRadio();
    QCOMPARE(form->windowTitle(), QStringLiteral("Lumivo网络收音机1.0 迷你免安装版"));
    QVERIFY(!form->windowIcon().isNull());
    const Qt::WindowFlags flags = form->windowFlags();
    QVERIFY(!(flags & Qt::WindowMinimizeButtonHint));
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    // A fixed client area: equal minimum and maximum sizes leave nothing to resize.
    QCOMPARE(form->clientArea()->size(), QSize(301, 333));
    QCOMPARE(form->minimumSize(), form->maximumSize());

    QCOMPARE(form->WebBrowser1->geometry(), QRect(-10, -16, 312, 287));
    QCOMPARE(form->WindowsMediaPlayer1->geometry(), QRect(0, 0, 302, 335));
    // Sized to its text from its design corner, moved left only as far as the text needs to end
    // 3 pixels inside the window.
    const QSize text = form->Label1->sizeHint();
    // Worked example: a 60-pixel text gives 301 - 3 - 60 = 238, so qMin keeps the design x of 216;
    // a 100-pixel text gives 198, so the label moves left to end 3 pixels inside.
    QCOMPARE(form->Label1->geometry(), QRect(QPoint(qMin(216, 301 - 3 - text.width()), 304), text));
    // Stacking from the top: ad panel, link label, player.
    const QObjectList& children = form->clientArea()->children();
    // Later siblings paint over earlier ones, so a higher index among the children means nearer
    // the top.
    QVERIFY(children.indexOf(form->WebBrowser1) > children.indexOf(form->Label1));
    QVERIFY(children.indexOf(form->Label1) > children.indexOf(form->WindowsMediaPlayer1));

    QCOMPARE(form->Label1->text(), QStringLiteral("Lumivo网络电视"));
    QCOMPARE(form->Label1->palette().color(QPalette::WindowText), QColor(255, 0, 0));
    QVERIFY(!form->Label1->autoFillBackground());
    QVERIFY(form->Label1->font().underline());
    QCOMPARE(form->Label1->font().pointSizeF(), 10.5);
    QCOMPARE(form->Label1->font().family(), QStringLiteral("宋体"));
    QCOMPARE(form->Label1->cursor().shape(), Qt::PointingHandCursor);

    const MediaPlayer::Settings& s = form->WindowsMediaPlayer1->settings();
    QCOMPARE(s.uiMode, MediaPlayer::UiMode::Full);
    QVERIFY(s.autoStart && !s.mute && !s.enableContextMenu && !s.enableErrorDialogs && !s.stretchToFit);
    // The volume setting also reaches the engine: both must read 50 after loading.
    QCOMPARE(s.volume, 50);
    QCOMPARE(engine()->volume, 50);

    // Loading asks for the ad page and nothing else; no station plays yet.
    QCOMPARE(m_fixture->pages.allLoads, QList<QUrl>{QUrl(Form5::adPageUrl())});
    QVERIFY(Form5::adPageUrl().endsWith(u"/ad/fmad.html"));
    QVERIFY(engine()->opened.isEmpty());
    QVERIFY(m_fixture->tray.calls.isEmpty());
}

void TestForm5::menuBarOrder()
{
    Form5* form = showRadio();
    QStringList bar;
    // Each bar entry is written as key=text, taking the key from the menu for a drop-down and from
    // the action for a plain item.
    for (QAction* a : form->menuBar()->actions())
        bar << (a->menu() ? a->menu()->objectName() : a->objectName()) + u'=' + a->text();
    QCOMPARE(bar, (QStringList{"gn=国内电台", "gat=港澳台电台", "gwdt=国外电台", "bz=帮助", "zxh=最小化"}));
    // The last bar entry is a plain action that hides the window, not a drop-down.
    QVERIFY(!form->builtMenus().action(QStringLiteral("zxh"))->menu());
    QStringList help;
    for (const QAction* a : form->builtMenus().menu(QStringLiteral("bz"))->actions())
        help << a->objectName() + u'=' + a->text();
    QCOMPARE(help, (QStringList{"gywn=关于我们", "vqchat=Lumivo聊天室"}));
}

void TestForm5::stationItemsMatchTable()
{
    Form5* form = showRadio();
    const MenuTable& table = RadioStationTable::table();
    int stations = 0;
    // Every table row, menu or station, must have an action with the same caption, the same kind
    // and the same enclosing path as the table computes.
    for (const MenuRow& row : table.rows()) {
        const QAction* action = form->builtMenus().action(row.key);
        QVERIFY2(action, qPrintable(row.key));
        QCOMPARE(action->text(), row.caption);
        QCOMPARE(bool(action->menu()), row.isMenu);
        QCOMPARE(menuPathOf(action), table.menuPath(row));
        // Only station rows count toward StationCount; menu rows are checked above but not
        // counted.
        stations += row.isMenu ? 0 : 1;
    }
    QCOMPARE(stations, RadioStationTable::StationCount);
}

void TestForm5::stationCounts_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<int>("items");
    // Counts come from itemsUnder, so sub-menu entries are not counted but their items are: the 40
    // for "zj" includes the items of its two sub-menus.
    QTest::newRow("国内电台") << "gn" << 206;
    QTest::newRow("港澳台电台") << "gat" << 17;
    QTest::newRow("国外电台") << "gwdt" << 4;
    QTest::newRow("中央") << "zy" << 14;
    QTest::newRow("浙江, with two sub-menus") << "zj" << 40;
    QTest::newRow("帮助") << "bz" << 2;
}

void TestForm5::stationCounts()
{
    QFETCH(QString, menu);
    QFETCH(int, items);
    Form5* form = showRadio();
    QCOMPARE(itemsUnder(form->builtMenus().menu(menu)), items);
}

void TestForm5::stationItems_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("path");
    QTest::newRow("first") << "cctvxwpdyp"
                           << "CCTV新闻频道(音频)"
                           << "gn/zy";
    // Captions are compared exactly, so a trailing space in the table must survive into the menu
    // text.
    QTest::newRow("trailing space kept") << "lbgzzs"
                                         << "来宾桂中之声 "
                                         << "gn/gx";
    QTest::newRow("two deep") << "cxdtthzs2"
                              << "长兴电台太湖之声"
                              << "gn/zj/zjhz";
    QTest::newRow("full-width brackets") << "zydt982"
                                         << "诸暨电台（FM98.2）"
                                         << "gn/zj";
    QTest::newRow("without address") << "twtblxyydt"
                                     << "台北流行音乐电台"
                                     << "gat";
    QTest::newRow("last") << "hgkbsyypd"
                          << "韩国KBS音乐频道"
                          << "gwdt";
}

void TestForm5::stationItems()
{
    QFETCH(QString, key);
    QFETCH(QString, caption);
    QFETCH(QString, path);
    Form5* form = showRadio();
    const QAction* action = form->builtMenus().action(key);
    QVERIFY(action);
    QCOMPARE(action->objectName(), key);
    QCOMPARE(action->text(), caption);
    QCOMPARE(menuPathOf(action), path);
}

void TestForm5::stationClicks_data()
{
    QTest::addColumn<QStringList>("clicks");
    QTest::newRow("one station") << QStringList{"cctvxwpdyp"};
    QTest::newRow("station two menus deep") << QStringList{"hzjtjjgb2"};
    QTest::newRow("station without an address") << QStringList{"twtblxyydt"};
    QTest::newRow("no address keeps what plays") << QStringList{"bjdtxwgb", "twtblxyydt"};
    QTest::newRow("same station again opens anew") << QStringList{"gjzx4", "gjzx4"};
    QTest::newRow("two items, one address") << QStringList{"gjdtxwpd0", "cngjdtwl9"};
    QTest::newRow("replaces the playing one") << QStringList{"bjdtxwgb", "lbgzzs"};
}

void TestForm5::stationClicks()
{
    QFETCH(QStringList, clicks);
    Form5* form = showRadio();
    QList<QUrl> expected;
    QString lastUrl;
    QString lastCaption;
    // Only keys with an address add to the expected opens; a key without one opens nothing and
    // leaves lastUrl and lastCaption from the previous click. Worked example: {"bjdtxwgb",
    // "twtblxyydt"} expects one open, and the player still reports bjdtxwgb's address.
    for (const QString& key : clicks) {
        form->builtMenus().action(key)->trigger();
        if (const QString* url = RadioStationTable::find(key)) {
            expected << QUrl(*url);
            lastUrl = *url;
            lastCaption = RadioStationTable::table().row(key)->caption;
        }
    }
    QCOMPARE(engine()->opened, expected);
    QCOMPARE(form->WindowsMediaPlayer1->URL(), lastUrl);
    // The media keys' title is the station that plays.
    QCOMPARE(form->mediaKeys()->caption(), lastCaption);
    // A lone address-less click leaves lastUrl empty, so the player must stay idle; any open
    // without engine signals stops at connecting.
    QCOMPARE(form->WindowsMediaPlayer1->stage(), lastUrl.isEmpty() ? PlaybackStage::Idle : PlaybackStage::Connecting);
    // Two different items sharing one address still open twice: the player does not skip an
    // address it already has.
    if (clicks == QStringList{"gjdtxwpd0", "cngjdtwl9"})
        QCOMPARE(expected[0], expected[1]);
}

void TestForm5::quickClicksLeaveOnlyTheLast()
{
    Form5* form = showRadio();
    // Takes the first 20 mms stations; the size check fails if the table has fewer.
    const QStringList keys = mmsStations().mid(0, 20);
    QCOMPARE(keys.size(), 20);
    for (const QString& key : keys)
        form->builtMenus().action(key)->trigger();
    const QUrl last(*RadioStationTable::find(keys.last()));
    // Every click reaches the engine as an open, yet only one engine is ever made, so each open
    // replaces the stream before it.
    QCOMPARE(engine()->opened.size(), 20);
    QCOMPARE(engine()->opened.last(), last);
    QCOMPARE(m_fixture->engines.made.size(), 1); // one player, one stream at a time
    // Only after connected and then playing does the stage become Playing, and the current stream
    // must be the last one opened.
    Q_EMIT engine()->connected();
    Q_EMIT engine()->playing();
    QCOMPARE(form->WindowsMediaPlayer1->stage(), PlaybackStage::Playing);
    QCOMPARE(form->WindowsMediaPlayer1->currentStream(), last);
    QCOMPARE(form->WindowsMediaPlayer1->URL(), last.toString());
}

void TestForm5::crossLinks_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("radioStays");
    QTest::newRow("关于我们 opens the About window") << "gywn"
                                                     << "Form2" << true;
    QTest::newRow("聊天室 opens the web-TV window") << "vqchat"
                                                    << "Form3" << true;
    QTest::newRow("link label switches to the main window") << "Label1"
                                                            << "Form1" << false;
}

void TestForm5::crossLinks()
{
    QFETCH(QString, item);
    QFETCH(QString, target);
    QFETCH(bool, radioStays);
    WindowRegistry& registry = WindowRegistry::instance();
    // QPointer turns null if the window is deleted, which is how an unload is detected below.
    QPointer<Form5> form = showRadio();
    form->builtMenus().action(QStringLiteral("bjdtxwgb"))->trigger();
    // Likewise for the engine, which should die with the radio window when it unloads.
    QPointer<FakeVideoEngine> radioEngine = engine();

    if (item == u"Label1")
        QTest::mouseClick(form->Label1, Qt::LeftButton);
    else
        form->builtMenus().action(item)->trigger();
    // Runs pending deleteLater calls now, so an unloaded window and its engine are really gone
    // before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

    Form* shown = registry.find(target);
    QVERIFY(shown && shown->isVisible());
    QCOMPARE(bool(form), radioStays);
    QCOMPARE(bool(registry.find(QStringLiteral("Form5"))), radioStays);
    // The station plays on beside the opened window, and goes with the radio when it unloads.
    QCOMPARE(bool(radioEngine), radioStays);
    if (radioStays) {
        QVERIFY(form->isVisible());
        QCOMPARE(radioEngine->stops, 0);
        QCOMPARE(form->WindowsMediaPlayer1->URL(), *RadioStationTable::find(QStringLiteral("bjdtxwgb")));
    }
    // The radio and the opened window when the radio stays, otherwise only the opened window.
    QCOMPARE(registry.loadedCount(), radioStays ? 2 : 1);
    // Switching windows must not end the program.
    QCOMPARE(m_fixture->programEnds, 0);
}

void TestForm5::zxhFillsRecordAndHides()
{
    Form5* form = showRadio();
    form->builtMenus().action(QStringLiteral("gjzx4"))->trigger();
    form->builtMenus().action(QStringLiteral("zxh"))->trigger();

    // The record handed to the tray is compared field by field with exact numbers: its size, its
    // owner window, id 1, its flags, its callback message and the window's own icon.
    QCOMPARE(m_fixture->tray.icons.size(), 1);
    const NotifyIconData& nid = m_fixture->tray.icons[0];
    QCOMPARE(nid.cbSize, 88u);
    QCOMPARE(nid.hWnd.data(), form);
    QCOMPARE(nid.uID, 1u);
    QCOMPARE(nid.uFlags, 7u);
    QCOMPARE(nid.uCallbackMessage, 512u);
    QCOMPARE(nid.hIcon.cacheKey(), form->windowIcon().cacheKey());
    // 64 bytes: a zero byte first, so the tip reads as an empty C string, then 63 spaces.
    QCOMPARE(nid.szTip, QByteArray(1, '\0') + QByteArray(63, ' '));

    // Hidden, still loaded, still playing; the program goes on.
    QVERIFY(form->isHidden());
    QCOMPARE(WindowRegistry::instance().find(QStringLiteral("Form5")), form);
    QCOMPARE(engine()->stops, 0);
    QCOMPARE(engine()->opened.size(), 1);
    // The station opened before hiding is still the only open, with no stop, so hiding does not
    // interrupt playback.
    QCOMPARE(m_fixture->programEnds, 0);
}

void TestForm5::trayCallback_data()
{
    QTest::addColumn<QList<quint32>>("messages");
    QTest::addColumn<bool>("restored");
    using namespace notifyicon;
    // Only a left double-click restores; single clicks of any button, pointer moves and a right
    // double-click leave the window in the tray.
    QTest::newRow("pointer moves") << QList<quint32>{WM_MOUSEMOVE, WM_MOUSEMOVE} << false;
    QTest::newRow("left click") << QList<quint32>{WM_LBUTTONDOWN, WM_LBUTTONUP} << false;
    QTest::newRow("right click") << QList<quint32>{WM_RBUTTONDOWN, WM_RBUTTONUP} << false;
    QTest::newRow("right double-click") << QList<quint32>{WM_RBUTTONDOWN, WM_RBUTTONUP, WM_RBUTTONDBLCLK, WM_RBUTTONUP}
                                        << false;
    QTest::newRow("middle click") << QList<quint32>{WM_MBUTTONDOWN, WM_MBUTTONUP} << false;
    QTest::newRow("left double-click") << QList<quint32>{WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP}
                                       << true;
}

void TestForm5::trayCallback()
{
    QFETCH(QList<quint32>, messages);
    QFETCH(bool, restored);
    Form5* form = showRadio();
    form->builtMenus().action(QStringLiteral("zxh"))->trigger();
    // Each message is delivered as a tray callback in the listed order, as a shell would send them
    // one by one.
    for (quint32 m : messages)
        m_fixture->tray.mouse(m);
    QCOMPARE(form->isVisible(), restored);
    // Restoring removes the icon and clears iconInTray; a non-restoring sequence keeps both.
    QCOMPARE(m_fixture->tray.icons.size(), restored ? 0 : 1);
    QCOMPARE(form->iconInTray(), !restored);
    // A single page load means restoring only shows the window again and does not reload it.
    QCOMPARE(m_fixture->pages.allLoads.size(), 1); // shown again, not loaded again
}

void TestForm5::trayDecodingInTwips_data()
{
    QTest::addColumn<float>("x");
    QTest::addColumn<bool>("restored");
    // The row names give 7725 to 515, a factor of 15, with rounding to nearest: 7718 / 15 = 514.53
    // and 7732 / 15 = 515.47 both round to 515, while 7717 gives 514.47 and 7733 gives 515.53,
    // which round away. Passing 515 itself shows that the value is always converted.
    QTest::newRow("7725 twips is 515") << 7725.0f << true;
    QTest::newRow("just above rounds down") << 7732.0f << true;
    QTest::newRow("just below rounds up") << 7718.0f << true;
    QTest::newRow("rounds to 514") << 7717.0f << false;
    QTest::newRow("rounds to 516") << 7733.0f << false;
    QTest::newRow("515 pixels unconverted") << 515.0f << false;
}

void TestForm5::trayDecodingInTwips()
{
    QFETCH(float, x);
    QFETCH(bool, restored);
    Form5* form = showRadio();
    form->builtMenus().action(QStringLiteral("zxh"))->trigger();
    // The tray's message arrives in the x argument of the mouse-move handler; the other arguments
    // are zero.
    form->Form_MouseMove(0, 0, x, 0);
    QCOMPARE(form->isVisible(), restored);
    QCOMPARE(m_fixture->tray.icons.size(), restored ? 0 : 1);
}

void TestForm5::shownFromAnotherWindowKeepsIcon()
{
    RecordingNotifyArea& tray = m_fixture->tray;
    Form5* form = showRadio();
    QAction* zxh = form->builtMenus().action(QStringLiteral("zxh"));
    zxh->trigger();
    // Showing the hidden window from elsewhere makes it visible but leaves the icon in place and
    // loads no page.
    QCOMPARE(WindowRegistry::instance().show(QStringLiteral("Form5")), form);
    QVERIFY(form->isVisible());
    QCOMPARE(tray.icons.size(), 1);
    QCOMPARE(m_fixture->pages.allLoads.size(), 1);

    // The shell refuses a second icon of this window and id; the window hides all the same.
    zxh->trigger();
    QCOMPARE(tray.icons.size(), 1);
    // Both attempts to add are recorded, and the second reports failure.
    QCOMPARE(tray.calls.size(), 2);
    QVERIFY(!tray.calls[1].result);
    QVERIFY(form->isHidden());

    // The double-click restores the window and removes the single icon, although the window was
    // shown in between.
    tray.doubleClick(form);
    QVERIFY(form->isVisible());
    QVERIFY(tray.icons.isEmpty());
}

void TestForm5::noNotificationAreaKeepsWindowShown()
{
    // Turned off before showing, so the window is loaded without a usable tray.
    m_fixture->tray.available = false;
    Form5* form = showRadio();
    form->builtMenus().action(QStringLiteral("zxh"))->trigger();
    // With no tray to go to, the hide item leaves the window on screen rather than losing it.
    QVERIFY(form->isVisible());
    QVERIFY(!form->iconInTray());
    QVERIFY(m_fixture->tray.icons.isEmpty());

    // Once the area is back, the same item goes to the tray.
    m_fixture->tray.available = true;
    form->builtMenus().action(QStringLiteral("zxh"))->trigger();
    QVERIFY(form->isHidden());
    QCOMPARE(m_fixture->tray.icons.size(), 1);
}

void TestForm5::desktopWithoutTrayKeepsWindowShown()
{
    // The real notification area on a display without a tray host (this platform has none).
    DesktopNotifyArea desktop;
    Services services = m_fixture->services;
    // A copy of the fixture's services with only the notification area swapped for the desktop
    // one.
    Services withDesktopArea{services.host, desktop, services.pages, services.engines};
    WindowRegistry::instance().setServices(&withDesktopArea);
    // Points the registry back at the fixture's services on every exit, including a failed QVERIFY
    // that returns early; being declared last, it runs before the locals it replaced are
    // destroyed.
    const auto restore = qScopeGuard([this] { WindowRegistry::instance().setServices(&m_fixture->services); });
    // Shown after the swap, so the window is created with the desktop area.
    Form5* form = showRadio();
    form->builtMenus().action(QStringLiteral("zxh"))->trigger();
    QVERIFY(form->isVisible());
    QVERIFY(!form->iconInTray());
}

void TestForm5::unloadRemovesIcon_data()
{
    QTest::addColumn<bool>("byLinkLabel");
    QTest::newRow("close box") << false;
    QTest::newRow("link label") << true;
}

void TestForm5::unloadRemovesIcon()
{
    QFETCH(bool, byLinkLabel);
    QPointer<Form5> form = showRadio();
    form->builtMenus().action(QStringLiteral("zxh"))->trigger();
    // Shown again from another window, which keeps the icon, so the unload below must remove it.
    showRadio(); // from another window: shown, the icon stays
    QCOMPARE(m_fixture->tray.icons.size(), 1);
    if (byLinkLabel)
        QTest::mouseClick(form->Label1, Qt::LeftButton);
    else
        form->close();
    // Flushes deleteLater so the unloaded window is destroyed before the checks.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!form);
    QVERIFY(m_fixture->tray.icons.isEmpty());
    // The close box ends the program once; the link label switches to the main window without
    // ending it.
    QCOMPARE(m_fixture->programEnds, byLinkLabel ? 0 : 1);
}

void TestForm5::desktopRaise_data()
{
    QTest::addColumn<QString>("before"); // how the window stands when the desktop asks
    QTest::newRow("in the tray") << "tray";
    QTest::newRow("shown again from another window, icon kept") << "shown with icon";
    QTest::newRow("on screen") << "shown";
}

void TestForm5::desktopRaise()
{
    QFETCH(QString, before);
    Form5* form = showRadio();
    // Both "tray" and "shown with icon" hide to the tray first; only "shown with icon" then shows
    // the window again, keeping the icon.
    if (before != u"shown")
        form->builtMenus().action(QStringLiteral("zxh"))->trigger();
    if (before == u"shown with icon")
        WindowRegistry::instance().show(QStringLiteral("Form5"));
    // The media widget's Raise: back on screen as after a double-click on the icon, icon gone.
    form->mediaKeys()->raise();
    QVERIFY(form->isVisible());
    QVERIFY(m_fixture->tray.icons.isEmpty());
    QVERIFY(!form->iconInTray());
    // Raising reloads nothing, whichever state it started from.
    QCOMPARE(m_fixture->pages.allLoads.size(), 1);
}

void TestForm5::nowPlayingTitle_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("whole"); // fits the line beside the link
    QTest::newRow("short") << QStringLiteral("晴天") << true;
    QTest::newRow("long") << QStringLiteral("周杰伦 - 晴天 (Live at the Taipei Arena, 2004 concert recording)")
                          << false;
}

void TestForm5::nowPlayingTitle()
{
    QFETCH(QString, title);
    QFETCH(bool, whole);
    Form5* form = showRadio();
    // Any mms station serves; the first in table order is used.
    const QString key = mmsStations().first();
    form->builtMenus().action(key)->trigger();
    Q_EMIT engine()->connected();
    Q_EMIT engine()->playing();
    // The title arrives after connected and playing, the order a stream reports them in.
    Q_EMIT engine()->titleChanged(title);

    const QString expected = QStringLiteral("正在播放：") + title;
    QLabel* line = nullptr;
    // The full title is matched through the tooltip, since the shown text may be elided; if
    // several labels match, the last one is used.
    for (QLabel* label : form->WindowsMediaPlayer1->findChildren<QLabel*>())
        if (label->toolTip() == expected)
            line = label;
    QVERIFY2(line, "no status line with the title");
    // Whole means the text equals the tooltip; otherwise it must be cut and end in an ellipsis.
    QCOMPARE(line->text() == expected, whole);
    if (!whole)
        QVERIFY(line->text().endsWith(QChar(0x2026)));
    // Its text inside the window (the player overhangs the client area by a little), and ending
    // before the link label that lies over the bar.
    const QRect onForm(line->mapTo(form->clientArea(), QPoint(0, 0)), line->size());
    // Bottom of the text line: the contents' vertical centre plus half the font height, rounded
    // up. E.g. a label at y 300, centre 8, height 13 gives 300 + 8 + 7 = 315.
    const int textBottom = onForm.y() + line->contentsRect().center().y() + (line->fontMetrics().height() + 1) / 2;
    QVERIFY2(textBottom <= Form5::ClientHeight, qPrintable(QString::number(textBottom)));
    // Right end of the drawn text: contents left edge, plus the indent only when it is positive,
    // plus the advance width of the current, possibly elided, text.
    const int textEnd = onForm.x() + line->contentsRect().x() + qMax(0, line->indent())
                        + line->fontMetrics().horizontalAdvance(line->text());
    QVERIFY2(textEnd <= form->Label1->x(),
             qPrintable(QStringLiteral("text ends at %1, the link starts at %2").arg(textEnd).arg(form->Label1->x())));

    // The desktop sees the same title, with the station as its artist.
    const QVariantMap metadata = form->mediaKeys()->metadata();
    // The title goes to the media keys unchanged, with the station caption as the only artist.
    QCOMPARE(metadata.value(QStringLiteral("xesam:title")).toString(), title);
    QCOMPARE(metadata.value(QStringLiteral("xesam:artist")).toStringList(),
             QStringList{RadioStationTable::table().row(key)->caption});
}

// Expands to main(), which builds the application and runs the private slots in declared order.
QTEST_MAIN(TestForm5)
void TestForm5::controlBarKeepsClearOfTheLink()
{
    // The slider, the time, the status and the buttons all lie where a click reaches them, and
    // the status line is whole inside the window.
    Form5* form = WindowRegistry::instance().show<Form5>();
    // Waits until the window is exposed, so the layout has given the bar's widgets their final
    // geometry.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    QWidget* client = form->clientArea();
    const QRect link(form->Label1->geometry());
    const QRect inside(QPoint(0, 0), client->size());
    for (QWidget* w : form->WindowsMediaPlayer1->findChildren<QWidget*>()) {
        // Only visible widgets whose direct parent is transportBar are checked; the bar itself and
        // anything nested deeper are skipped.
        if (!w->isVisible() || w->objectName() == u"transportBar" || w->parentWidget()->objectName() != u"transportBar")
            continue;
        // Each rectangle is mapped into client-area coordinates, the space where Label1's geometry
        // lives.
        const QRect r(w->mapTo(client, QPoint(0, 0)), w->size());
        QVERIFY2(!r.intersects(link), qPrintable(w->metaObject()->className() + (u' ' + w->objectName())));
        QVERIFY2(inside.contains(r), qPrintable(w->metaObject()->className() + (u' ' + w->objectName())));
    }
}

#include "tst_form5.moc"
