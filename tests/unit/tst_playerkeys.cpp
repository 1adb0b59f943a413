/*
 * Drives the main window with real key and mouse events and checks what reaches the fake video
 * engine and the window's full-screen state. Each test sets the window up the same way: `init`
 * builds a fresh `WindowFixture` and registers the windows, and `showMainWindow` shows and
 * activates `Form1` and gives its player an address. After that, `focusTarget` picks the control
 * that takes the focus. The checks read back both the engine's recorded state and the player
 * widget's own view of it. For full screen, they also watch the signals `PlayerKeys` emits and the
 * shared `Module1::fullScreenState()`.
 */
#include "Bd.h"
#include "BdImage.h"
#include "BrowserControl.h"
#include "Form1.h"
#include "MediaPlayer.h"
#include "Module1.h"
#include "PlayerKeys.h"
#include "RegisterWindows.h"
#include "SkinLabel.h"
#include "StreamTable.h"
#include "TreeView.h"
#include "WindowFixture.h"
#include "WindowRegistry.h"

#include <QSignalSpy>
#include <QTest>

// The main window's keys, sent as real key events to whichever control has the focus, with the
// engine double behind the player.
class TestPlayerKeys : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void keysReachThePlayerAnywhere_data();
    void keysReachThePlayerAnywhere();
    void treeKeepsItsKeys();
    void fullScreenKeys();
    void escapeLeavesFullScreenHoweverEntered_data();
    void escapeLeavesFullScreenHoweverEntered();

private:
    Form1* showMainWindow();
    QWidget* focusTarget(Form1* form, const QString& name);

    // Owned by the test; made in `init` and deleted in `cleanup`, so every test function starts
    // from a new fixture.
    WindowFixture* m_fixture = nullptr;
};

void TestPlayerKeys::init()
{
    // The fixture is made before `registerWindows()`, so it is in place by the time any window is
    // registered or shown.
    m_fixture = new WindowFixture;
    registerWindows();
}

void TestPlayerKeys::cleanup() { delete m_fixture; }

Form1* TestPlayerKeys::showMainWindow()
{
    Form1* form = WindowRegistry::instance().show<Form1>();
    form->activateWindow();
    // If the window never becomes active, the key events would go nowhere, so returning null makes
    // the caller's `QVERIFY` fail at once.
    if (!QTest::qWaitForWindowActive(form))
        return nullptr;
    // Gives the player an address to act on; the tests then read the engine from
    // `m_fixture->engines.last()`.
    form->wmp1->setURL(QStringLiteral("mms://playing.example.invalid/live"));
    return form;
}

// Maps a row's focus name to a control. Any name other than "tree", "player" or "browser" falls
// through to the form itself; the rows use "window" for that case.
QWidget* TestPlayerKeys::focusTarget(Form1* form, const QString& name)
{
    if (name == u"tree")
        return form->TreeView1;
    if (name == u"player")
        return form->wmp1;
    if (name == u"browser")
        return form->WebBrowser1;
    return form;
}

void TestPlayerKeys::keysReachThePlayerAnywhere_data()
{
    QTest::addColumn<QString>("focus");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<int>("startVolume");
    QTest::addColumn<bool>("startPaused");
    QTest::addColumn<bool>("paused");
    QTest::addColumn<bool>("mute");
    QTest::addColumn<int>("volume");
    // Columns after the key are: start volume and start pause, then expected paused, mute and
    // volume. Volume keys move by 5 (12 becomes 17 or 7). They clamp at the ends: 98 goes to 100,
    // not 103, and 3 goes to 0, not -2.
    const int ctrl = int(Qt::ControlModifier);
    // focus, key, modifiers, volume and paused before, then paused, mute and volume after.
    QTest::newRow("Ctrl+P in the tree") << "tree" << int(Qt::Key_P) << ctrl << 12 << false << true << false << 12;
    QTest::newRow("Ctrl+P on the player") << "player" << int(Qt::Key_P) << ctrl << 12 << false << true << false << 12;
    QTest::newRow("Ctrl+P on the web pane")
        << "browser" << int(Qt::Key_P) << ctrl << 12 << false << true << false << 12;
    QTest::newRow("Ctrl+P resumes") << "tree" << int(Qt::Key_P) << ctrl << 12 << true << false << false << 12;
    QTest::newRow("media play") << "tree" << int(Qt::Key_MediaPlay) << 0 << 12 << false << true << false << 12;
    // Play/pause toggles, so starting paused it ends playing.
    QTest::newRow("media play/pause") << "window" << int(Qt::Key_MediaTogglePlayPause) << 0 << 12 << true << false
                                      << false << 12;
    QTest::newRow("media pause") << "tree" << int(Qt::Key_MediaPause) << 0 << 12 << false << true << false << 12;
    // Media pause is not a toggle: when already paused, the player stays paused.
    QTest::newRow("media pause when paused")
        << "tree" << int(Qt::Key_MediaPause) << 0 << 12 << true << true << false << 12;
    QTest::newRow("Ctrl+M in the tree") << "tree" << int(Qt::Key_M) << ctrl << 12 << false << false << true << 12;
    QTest::newRow("media mute") << "player" << int(Qt::Key_VolumeMute) << 0 << 12 << false << false << true << 12;
    QTest::newRow("Ctrl+Up in the tree") << "tree" << int(Qt::Key_Up) << ctrl << 12 << false << false << false << 17;
    QTest::newRow("media volume up") << "browser" << int(Qt::Key_VolumeUp) << 0 << 12 << false << false << false << 17;
    QTest::newRow("volume up stops at 100")
        << "tree" << int(Qt::Key_Up) << ctrl << 98 << false << false << false << 100;
    QTest::newRow("Ctrl+Down in the tree") << "tree" << int(Qt::Key_Down) << ctrl << 12 << false << false << false << 7;
    QTest::newRow("media volume down") << "window" << int(Qt::Key_VolumeDown) << 0 << 12 << false << false << false
                                       << 7;
    QTest::newRow("volume down stops at 0") << "tree" << int(Qt::Key_Down) << ctrl << 3 << false << false << false << 0;
}

void TestPlayerKeys::keysReachThePlayerAnywhere()
{
    QFETCH(QString, focus);
    QFETCH(int, key);
    QFETCH(int, modifiers);
    QFETCH(int, startVolume);
    QFETCH(bool, startPaused);
    QFETCH(bool, paused);
    QFETCH(bool, mute);
    QFETCH(int, volume);

    Form1* form = showMainWindow();
    QVERIFY(form);
    FakeVideoEngine* engine = m_fixture->engines.last();
    QVERIFY(engine);
    form->wmp1->setVolume(startVolume);
    // The only way to start paused is to toggle once; the next line confirms the engine saw it
    // before the key under test is sent.
    if (startPaused)
        form->wmp1->togglePause();
    QCOMPARE(engine->paused, startPaused);
    // Counted before the key, so a key that reopened the stream would show up as an extra entry in
    // `opened`.
    const int opens = int(engine->opened.size());

    QWidget* target = focusTarget(form, focus);
    target->setFocus();
    // The media keys carry no text (QTest has no character for them).
    QTest::sendKeyEvent(QTest::Click, target, Qt::Key(key), QString(), Qt::KeyboardModifiers(modifiers));

    QCOMPARE(engine->paused, paused);
    QCOMPARE(engine->mute, mute);
    QCOMPARE(engine->volume, volume);
    // Checks the widget as well as the engine, so the two views cannot drift apart.
    QCOMPARE(form->wmp1->volume(), volume);
    QCOMPARE(form->wmp1->muted(), mute);
    QCOMPARE(engine->opened.size(), opens); // no key opens anything anew
}

void TestPlayerKeys::treeKeepsItsKeys()
{
    Form1* form = showMainWindow();
    QVERIFY(form);
    FakeVideoEngine* engine = m_fixture->engines.last();
    QVERIFY(engine);
    // Kept so the test can prove that typing letters in the tree never changed what is playing.
    const QString before = form->wmp1->URL();
    TreeView* tree = form->TreeView1;
    tree->setFocus();

    // Letters and digits find a channel; the player hears none of them (not even p or m).
    QTest::keyClicks(tree, QStringLiteral("cctv5"));
    QVERIFY(tree->currentItem());
    QCOMPARE(TreeView::nodeOf(tree->currentItem()).Key, QStringLiteral("wutao1"));
    // Bare p and m, with no Ctrl, must stay with the tree and not pause or mute the player.
    QTest::keyClicks(tree, QStringLiteral("pm"));
    QCOMPARE(form->wmp1->URL(), before);
    QCOMPARE(engine->paused, false);
    QCOMPARE(engine->mute, false);
    // The engine is expected to still be at 12, which shows that no typed letter touched the
    // volume.
    QCOMPARE(engine->volume, 12);

    // Enter plays what was found.
    QTest::keyClick(tree, Qt::Key_Return);
    // `StreamTable::find` is dereferenced, so a missing key would crash here rather than fail the
    // comparison.
    QCOMPARE(form->wmp1->URL(), *StreamTable::find(QStringLiteral("wutao1")));

    // Bare arrows browse, Space plays the node they reached.
    QTest::keyClick(tree, Qt::Key_Down);
    const QString next = TreeView::nodeOf(tree->currentItem()).Key;
    QVERIFY(next != QStringLiteral("wutao1"));
    // A bare Down arrow moves the tree selection; the unchanged volume shows it was not taken as
    // Ctrl+Down.
    QCOMPARE(engine->volume, 12);
    QTest::keyClick(tree, Qt::Key_Space);
    QCOMPARE(form->wmp1->URL(), *StreamTable::find(next));
}

void TestPlayerKeys::fullScreenKeys()
{
    Form1* form = showMainWindow();
    QVERIFY(form);
    QVERIFY(form->Keys);
    // The spies count emissions, so each step can check exactly how many toggle and leave requests
    // a key produced.
    QSignalSpy toggle(form->Keys, &PlayerKeys::fullScreenToggleRequested);
    QSignalSpy leave(form->Keys, &PlayerKeys::fullScreenLeaveRequested);
    form->TreeView1->setFocus();

    // Esc belongs to the window only while it is full screen.
    QTest::keyClick(form->TreeView1, Qt::Key_Escape);
    // While the window is not full screen, Esc emits no leave request.
    QCOMPARE(leave.size(), 0);

    // F11 fills the screen as the caption's double-click does; Esc puts the window back.
    const QRect before = form->geometry();
    QTest::keyClick(form->TreeView1, Qt::Key_F11);
    QCOMPARE(toggle.size(), 1);
    QVERIFY(Module1::fullScreenState().fullScreen);
    QTest::keyClick(form->TreeView1, Qt::Key_Escape);
    QCOMPARE(leave.size(), 1);
    QVERIFY(!Module1::fullScreenState().fullScreen);
    // Leaving full screen must restore the exact geometry recorded before F11.
    QCOMPARE(form->geometry(), before);
    QTest::keyClick(form->TreeView1, Qt::Key_Escape);
    // A second Esc after leaving emits nothing more; the count stays at 1.
    QCOMPARE(leave.size(), 1);

    // A window the desktop shows full screen counts by itself.
    form->setWindowState(Qt::WindowFullScreen);
    QTest::keyClick(form->TreeView1, Qt::Key_Escape);
    QCOMPARE(leave.size(), 2);
    QCOMPARE(toggle.size(), 1);
}

void TestPlayerKeys::escapeLeavesFullScreenHoweverEntered_data()
{
    // Each row names one way into full screen: the F11 key, the `BA` button, a double-click on
    // `Bd1`'s image, or a double-click on `Cap`.
    QTest::addColumn<QString>("how");
    QTest::newRow("F11") << "F11";
    QTest::newRow("full-screen button") << "BA";
    QTest::newRow("double-click on the caption bar") << "Bd1";
    QTest::newRow("double-click on the title") << "Cap";
}

void TestPlayerKeys::escapeLeavesFullScreenHoweverEntered()
{
    QFETCH(QString, how);
    Form1* form = showMainWindow();
    QVERIFY(form);
    // Starting out of full screen makes the check after entering meaningful.
    QVERIFY(!Module1::fullScreenState().fullScreen);
    const QRect before = form->geometry();
    form->TreeView1->setFocus();
    if (how == u"F11")
        QTest::keyClick(form->TreeView1, Qt::Key_F11);
    else if (how == u"BA")
        QTest::mouseClick(form->BA, Qt::LeftButton);
    else if (how == u"Bd1")
        QTest::mouseDClick(form->Bd1->image(), Qt::LeftButton);
    else
        QTest::mouseDClick(form->Cap, Qt::LeftButton);
    QVERIFY(Module1::fullScreenState().fullScreen);

    // Esc reaches the window once the window has taken its new size, whichever control has focus.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            QTest::keyClick(form->TreeView1, Qt::Key_Escape);
            return !Module1::fullScreenState().fullScreen;
        }(),
        5000);
    // Also retried, since the window may reach its old geometry only after full screen has been
    // left.
    QTRY_COMPARE_WITH_TIMEOUT(form->geometry(), before, 5000);
}

QTEST_MAIN(TestPlayerKeys)
#include "tst_playerkeys.moc"
