/*
 * Tests the main window Form1: its start-up state and rectangles, its channel tree, the
 * single-instance check, reloading, the link labels on its strips, channel clicks and raising from
 * minimised. Each test gets a fresh WindowFixture in init, whose recording host and pages collect
 * message boxes, end calls, opened links and page loads for the checks, and cleanup deletes it.
 * Tests either build Form1 directly and call Form_Load, or go through WindowRegistry::show. After
 * an unload they flush deferred deletions so that the next show starts a new window.
 */
#include "Bd.h"
#include "BrowserControl.h"
#include "Form1.h"
#include "LinkLabel.h"
#include "LumivoBuildValues.h"
#include "MediaPlayer.h"
#include "MprisPlayer.h"
#include "ProcessSetup.h"
#include "RecordingHost.h"
#include "RecordingWebPage.h"
#include "RegisterWindows.h"
#include "SkinLabel.h"
#include "StreamTable.h"
#include "TreeView.h"
#include "WebLinks.h"
#include "WindowFixture.h"
#include "WindowRegistry.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTest>

class TestForm1 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // The program's fonts, whose metrics the strips' rectangles are laid out for.
    void initTestCase() { processsetup::afterApplication(); }
    // init and cleanup run around every test function and every data row.
    void init();
    void cleanup();
    void startUpRectangleAndState();
    void treeShowsCollapsedCategories();
    void secondInstanceWarnsAndEnds();
    void reloadRunsStartUpAgain();
    void linkLabels_data();
    void linkLabels();
    void nodeClickPlaysChannelsOnly_data();
    void nodeClickPlaysChannelsOnly();
    void desktopRaiseRestores();

private:
    // These point into m_fixture and are valid only between init and cleanup; each init sets them
    // again.
    WindowFixture* m_fixture = nullptr;
    RecordingHost* m_host = nullptr;
    RecordingPages* m_pages = nullptr;
    FakeEngines* m_engines = nullptr;
};

// A new fixture per test means the recorded boxes, loads and counters start empty in every test
// and every data row.
void TestForm1::init()
{
    m_fixture = new WindowFixture;
    m_host = &m_fixture->host;
    m_pages = &m_fixture->pages;
    m_engines = &m_fixture->engines;
}

// Deleting the fixture also leaves m_host, m_pages and m_engines dangling until the next init.
void TestForm1::cleanup() { delete m_fixture; }

void TestForm1::startUpRectangleAndState()
{
    // Built without the registry, so Form_Load must be called by hand to run start-up.
    Form1 form;
    form.Form_Load();
    QCOMPARE(form.wmp1->geometry(), QRect(159, 51, 574, 470));
    QVERIFY(form.ImageB->isHidden());
    QVERIFY(form.PtA->isHidden());
    QVERIFY(form.PtB->isHidden());
    QVERIFY(form.Bd10->isHidden());
    QVERIFY(!form.ImageA->isHidden());
    QVERIFY(!form.alwaysOnTop());
    QCOMPARE(form.windowTitle(), QStringLiteral("Lumivo网络电视5.5 免安装版"));
    QVERIFY(form.windowFlags() & Qt::FramelessWindowHint);
    // Start-up requests exactly one page, the ad page on the content server.
    QCOMPARE(m_pages->allLoads, QList<QUrl>{QUrl(QString::fromUtf8(buildvalues::ContentServer) + "/ad/ad.html")});
    // No earlier instance is reported, so no message box appears.
    QVERIFY(m_host->boxes.isEmpty());
    // Design rectangles of the strips and panels.
    QCOMPARE(form.WebBrowser1->geometry(), QRect(208, 72, 489, 361));
    QCOMPARE(form.TreeView1->geometry(), QRect(4, 44, 145, 465));
    QCOMPARE(form.Bd1->geometry(), QRect(0, 0, 739, 26));
    // The strips tile the 739 by 530 design client: Bd4 runs from y 26 to 26 + 491 = 517, where
    // Bd6 starts; Bd6 ends at 517 + 13 = 530; Rc ends at 733 + 6 = 739, which is Bd1's width.
    QCOMPARE(form.Bd6->geometry(), QRect(0, 517, 739, 13));
    QCOMPARE(form.Bd4->geometry(), QRect(0, 26, 7, 491));
    QCOMPARE(form.Rc->geometry(), QRect(733, 26, 6, 491));
    QCOMPARE(form.ImageA->geometry(), QRect(0, 220, 21, 50)); // twips inside the divider
    // The ad panel covers the player.
    QVERIFY(form.children().indexOf(form.WebBrowser1) > form.children().indexOf(form.wmp1));
}

void TestForm1::treeShowsCollapsedCategories()
{
    // show builds, loads and shows the window through the registry; a null result means start-up
    // ended it.
    Form1* form = WindowRegistry::instance().show<Form1>();
    QVERIFY(form && form->isVisible());
    TreeView* tree = form->TreeView1;
    // The 588 counts nodes at every level, while the loop below sees only the five top-level
    // categories.
    QCOMPARE(tree->Nodes().Count(), 588);
    QStringList top;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        top << tree->topLevelItem(i)->text(0);
        QVERIFY(!tree->topLevelItem(i)->isExpanded());
    }
    QCOMPARE(top, (QStringList{"中央电视台", "地方电视台", "港台电视台", "国外电视台", "世界摄像头直播"}));
    QVERIFY(tree->selectedItems().isEmpty());
    // The second category holds 27 regions; the checks pin its first and last entries by their
    // text.
    QTreeWidgetItem* difang = tree->topLevelItem(1);
    QCOMPARE(difang->childCount(), 27);
    QCOMPARE(difang->child(0)->text(0), QStringLiteral("北京市"));
    QCOMPARE(difang->child(26)->text(0), QStringLiteral("其它地方台"));
    // Nodes can also be looked up by key; this region holds a single child.
    QCOMPARE(tree->Nodes().item(QStringLiteral("fujian"))->childCount(), 1);
}

void TestForm1::secondInstanceWarnsAndEnds()
{
    // Makes the host report an earlier running instance before the window is shown.
    m_host->previousInstance = true;
    QPointer<Form1> form = WindowRegistry::instance().show<Form1>();
    // show hands back nothing, so the QPointer stays null.
    QVERIFY(!form);
    QCOMPARE(m_host->boxes.size(), 1);
    QCOMPARE(m_host->boxes[0].text, QStringLiteral("Lumivo网络电视已经运行！"));
    QCOMPARE(m_host->boxes[0].caption, QStringLiteral("Lumivo网络电视"));
    QCOMPARE(int(m_host->boxes[0].icon), int(HostServices::Icon::Warning));
    // The program's end is requested exactly once.
    QCOMPARE(m_host->endCalls, 1);
    // The ad request went out before the check.
    QCOMPARE(m_pages->allLoads.size(), 1);
    // The registry keeps no loaded window after the refused start-up.
    QCOMPARE(WindowRegistry::instance().loadedCount(), 0);
}

void TestForm1::reloadRunsStartUpAgain()
{
    auto& reg = WindowRegistry::instance();
    Form1* first = reg.show<Form1>();
    // Expanding the tree marks the first instance, so the check below would catch a tree carried
    // over into the second one.
    first->TreeView1->expandAll();
    reg.unload(first);
    // Runs pending deferred deletions so the unloaded window is destroyed before show builds a new
    // one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Form1* second = reg.show<Form1>();
    QVERIFY(second);
    QVERIFY(!second->TreeView1->topLevelItem(0)->isExpanded());
    // There is one ad load per start-up: two shows give two loads.
    QCOMPARE(m_pages->allLoads.size(), 2);

    // The check is made again with the same answer.
    m_host->previousInstance = true;
    reg.unload(second);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // With the flag set, the third show is refused.
    QVERIFY(!reg.show<Form1>());
    // Only this refusal produced a box, because the two earlier shows ran with the flag clear.
    QCOMPARE(m_host->boxes.size(), 1);
}

void TestForm1::nodeClickPlaysChannelsOnly_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("url"); // empty: the player keeps what it had
    // Expected stream URLs are built on the same content server the window uses, so they follow
    // the build values.
    const QString content = QString::fromUtf8(buildvalues::ContentServer);
    QTest::newRow("channel") << "yitao1" << content + "/asx/cctv/cctv1.asx";
    QTest::newRow("shared region directory") << "dnws" << content + "/asx/fj/fjdnws.asx";
    // The rtsp row takes its URL straight from StreamTable, so the key must be present there.
    QTest::newRow("direct rtsp") << "cIubtv2" << *StreamTable::find(QStringLiteral("cIubtv2"));
    // Categories, regions and a channel without a stream all leave the player as it was.
    QTest::newRow("category") << "zhongyang" << QString();
    QTest::newRow("region") << "beijing" << QString();
    QTest::newRow("channel without a stream") << "tvbshl" << QString();
}

void TestForm1::nodeClickPlaysChannelsOnly()
{
    QFETCH(QString, key);
    QFETCH(QString, url);
    Form1* form = WindowRegistry::instance().show<Form1>();
    // A URL set before the click gives a known value to compare against when the click plays
    // nothing.
    const QString before = QStringLiteral("mms://playing.example.invalid/live");
    form->wmp1->setURL(before);
    // Records every stage change of the player from here on.
    QSignalSpy stages(form->wmp1, &MediaPlayer::stageChanged);

    QTreeWidgetItem* item = form->TreeView1->Nodes().item(key);
    QVERIFY(item);
    // Scrolling first keeps the node on screen, so its visual rectangle gives a valid click
    // position.
    form->TreeView1->scrollToItem(item);
    QTest::mouseClick(form->TreeView1->viewport(), Qt::LeftButton, {}, form->TreeView1->visualItemRect(item).center());

    if (url.isEmpty()) {
        QCOMPARE(form->wmp1->URL(), before);
        QVERIFY(stages.isEmpty());
        QVERIFY(form->mediaKeys()->caption().isEmpty());
        return;
    }
    QCOMPARE(form->wmp1->URL(), url);
    // The desktop's media controls name the channel that plays.
    QCOMPARE(form->mediaKeys()->caption(), item->text(0));
    // The same channel again opens it anew.
    const auto connecting = [&stages] {
        int n = 0;
        for (const auto& args : stages)
            n += args.at(0).value<PlaybackStage>() == PlaybackStage::Connecting ? 1 : 0;
        return n;
    };
    const int first = connecting();
    QVERIFY(first >= 1);
    // Calls the click handler directly with the same node, without the mouse, to play the channel
    // a second time.
    form->TreeView1_NodeClick(TreeView::nodeOf(item));
    // A higher count shows that the repeat started a new connection instead of being ignored.
    QVERIFY(connecting() > first);
}

void TestForm1::linkLabels_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QRect>("rect");     // design rectangle, pixels within its strip
    QTest::addColumn<QString>("link");   // the page opened, if any
    QTest::addColumn<QString>("target"); // the window shown, if any
    QTest::addColumn<bool>("mainStays");

    // The first five rows show another window and so may unload the main one; Label8, Label7 and
    // the sponsor line keep it.
    QTest::newRow("Label4") << "Label4"
                            << "CNTV直播" << QRect(280, 8, 48, 12) << QString() << QString("Form3") << false;
    QTest::newRow("Label13") << "Label13"
                             << "易视直播" << QRect(340, 8, 48, 12) << QString() << QString("Form8") << false;
    QTest::newRow("Label5") << "Label5"
                            << "Lumivo影剧院" << QRect(400, 8, 60, 12) << QString() << QString("Form4") << false;
    QTest::newRow("Label6") << "Label6"
                            << "Lumivo收音机" << QRect(472, 8, 60, 12) << QString() << QString("Form5") << false;
    QTest::newRow("Label12") << "Label12"
                             << "酷狗音乐" << QRect(544, 8, 48, 12) << QString() << QString("Form7") << false;
    QTest::newRow("Label8") << "Label8"
                            << "Kivamo" << QRect(600, 8, 48, 12) << weblinks::movieSite() << QString() << true;
    QTest::newRow("Label7") << "Label7"
                            << "Lumivo聊天室" << QRect(656, 8, 60, 12) << QString() << QString("Form6") << true;
    QTest::newRow("Label1 sponsor") << "Label1" << QStringLiteral("Orvalis ") + weblinks::makerHost()
                                    << QRect(368, 0, 126, 12) << weblinks::homePageBare() << QString() << true;
}

void TestForm1::linkLabels()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QRect, rect);
    QFETCH(QString, link);
    QFETCH(QString, target);
    QFETCH(bool, mainStays);
    // Registers the other windows so that targets such as Form3 can be built.
    registerWindows();
    Form1* form = WindowRegistry::instance().show<Form1>();
    QVERIFY(form);
    auto* label = form->findChild<LinkLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    // On its design line, as wide as its whole caption; the row's first label at its design place.
    QCOMPARE(label->y(), rect.y());
    QCOMPARE(label->width(), label->fontMetrics().horizontalAdvance(caption));
    QVERIFY(label->height() >= label->fontMetrics().height());
    // Only the first label of each row has a fixed x: Label4 at its design 280, and Label1 at 364
    // rather than its design 368. The others are placed after their neighbours.
    if (name == u"Label4" || name == u"Label1")
        QCOMPARE(label->x(), name == u"Label4" ? rect.x() : 364);
    // In order after its left neighbour, never touching it, and inside the window.
    const QWidget* strip = label->parentWidget();
    for (const QObject* o : strip->children()) {
        const auto* other = qobject_cast<const QLabel*>(o);
        // Checks only visible labels on the same line and to the left of this one; each must end
        // strictly before this label begins.
        if (other && other != label && other->isVisible() && other->y() == label->y() && other->x() < label->x())
            QVERIFY2(other->geometry().right() < label->x(), qPrintable(other->objectName()));
    }
    // The label's right end must stay within the window's width less 6, the width of the right
    // edge strip Rc at start-up.
    QVERIFY(label->mapTo(form, QPoint(label->width(), 0)).x() <= form->width() - 6);
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(0, 0, 255));
    QTest::mouseClick(label, Qt::LeftButton);
    // Flushes deletions so that an unload caused by the click has taken effect before the registry
    // is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The host records opened URLs; only a row with a link opens one, and it opens exactly that
    // URL.
    QCOMPARE(m_host->opened, link.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(link)});
    // A switch unloads the main window and shows the target; an open leaves it; a target that is
    // not built never unloads it.
    const bool targetBuilt = !target.isEmpty() && WindowRegistry::instance().isRegistered(target);
    // For example, Label4 has mainStays false, so Form1 must be gone exactly when Form3 is
    // registered; Label8 has mainStays true and keeps it either way.
    QCOMPARE(WindowRegistry::instance().find<Form1>() == form, mainStays || !targetBuilt);
    if (targetBuilt)
        QVERIFY(WindowRegistry::instance().find(target));
    // The sponsor line opens the home page without the "/" the help menu adds.
    QCOMPARE(weblinks::homePageBare() + u'/', weblinks::homePage());
}

void TestForm1::desktopRaiseRestores()
{
    Form1* form = WindowRegistry::instance().show<Form1>();
    // The media controls object must exist once the window is shown, since the test raises through
    // it.
    QVERIFY(form->mediaKeys());
    form->showMinimized();
    // QTRY waits, because the minimised state may only arrive through the event loop.
    QTRY_VERIFY(form->isMinimized());
    // A media widget's Raise: the window comes back from the taskbar, unchanged otherwise.
    form->mediaKeys()->raise();
    QTRY_VERIFY(!form->isMinimized());
    QVERIFY(form->isVisible());
    // Still one ad load, so restoring did not run start-up again.
    QCOMPARE(m_pages->allLoads.size(), 1);
}

QTEST_MAIN(TestForm1)
#include "tst_form1.moc"
