/*
 * Drives the main window through the window registry and checks its menu captions, frames,
 * geometry and visibility after each action. init creates a new WindowFixture and calls
 * registerWindows before each test, and cleanup deletes the fixture afterwards. Every test gets
 * the window from showMain, which sets it to the design client size and puts the tree at its
 * normal-view rectangle. All pixel values asserted below are measured from that starting layout.
 * The tests read the fixture's host.opened list of handed-out URLs and its pages.allLoads list of
 * page loads.
 */
#include "Bd.h"
#include "BrowserControl.h"
#include "Form1.h"
#include "LinkLabel.h"
#include "MediaPlayer.h"
#include "Placement.h"
#include "RegisterWindows.h"
#include "SkinLabel.h"
#include "TreeView.h"
#include "WebLinks.h"
#include "WindowFixture.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QTest>

// The main window's pop-up menus, their titles, the ad switch and the view switches.
class TestForm1Menus : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // Qt Test runs init before and cleanup after every test slot, including once per data row.
    void init();
    void cleanup();
    void menusAsDesigned_data();
    void menusAsDesigned();
    void itemsDoWhatTheySay_data();
    void itemsDoWhatTheySay();
    void titlesFrameUntilCleared();
    void keysOpenTheMenusAndSwitchCompactMode();
    void alwaysOnTopCaptionsAlternate();
    void compactModeAtDesignSize();
    void hideAndShowTheList();
    void hideListCompactLeaveEndsInNormalView();
    void adSwitchOnlyHidesThePanel();
    void playerMovesShowFloatingButtonsInCompactModeOnly();

private:
    Form1* showMain();
    QRect rect(QWidget* w) const { return w->geometry(); }

    // Created in init and deleted in cleanup, so each test and each data row reads its own records
    // of opened URLs and page loads.
    WindowFixture* m_fixture = nullptr;
};

void TestForm1Menus::init()
{
    m_fixture = new WindowFixture;
    registerWindows();
}

void TestForm1Menus::cleanup() { delete m_fixture; }

Form1* TestForm1Menus::showMain()
{
    Form1* form = WindowRegistry::instance().show<Form1>();
    // Every rectangle the tests compare is given for this size, e.g. the 726-pixel player in
    // compact mode.
    form->resize(Form1::DesignClientWidth, Form1::DesignClientHeight);
    // Where the layout rule puts the tree in the normal view.
    placement::setRect(form->TreeView1, 7, 47, 145, 470);
    return form;
}

void TestForm1Menus::menusAsDesigned_data()
{
    QTest::addColumn<QString>("menu");
    QTest::addColumn<QStringList>("items"); // name=caption, "-" marks a separator
    // Each entry pairs an action's objectName with its caption in menu order, so reordering, a
    // renamed item or a lost separator all fail the comparison.
    QTest::newRow("MnuFile") << "MnuFile"
                             << QStringList{"Formtop=窗口置顶(&O)...", "ghn=-", "Mnumini=精简模式(&A)...", "l125=-",
                                            "MnuExit=退出(&X)"};
    QTest::newRow("MnuHelp") << "MnuHelp"
                             << QStringList{"mnuabout=关于我们", "cd=-", "Mnunew=淘宝特价", "ff=-", "mnuzhuye=Orvalis"};
}

void TestForm1Menus::menusAsDesigned()
{
    QFETCH(QString, menu);
    QFETCH(QStringList, items);
    Form1* form = showMain();
    auto* m = form->findChild<QMenu*>(menu);
    QVERIFY(m);
    // Only the two rows' menus are known here, so anything other than MnuFile is expected to carry
    // the help title.
    QCOMPARE(m->title(), menu == u"MnuFile" ? QStringLiteral("选项(&F)") : QStringLiteral("帮助(&H)"));
    QStringList got;
    for (QAction* a : m->actions())
        got << a->objectName() + u'=' + (a->isSeparator() ? QStringLiteral("-") : a->text());
    QCOMPARE(got, items);
    // Checked in both rows, although it concerns only the file menu's first item.
    QCOMPARE(form->findChild<QAction*>(QStringLiteral("Formtop"))->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QVERIFY(!form->findChild<QMenuBar*>()); // pop-up menus only, never a bar
}

void TestForm1Menus::itemsDoWhatTheySay_data()
{
    QTest::addColumn<QString>("item");
    QTest::addColumn<bool>("mainLoaded");
    QTest::addColumn<bool>("aboutLoaded");
    QTest::addColumn<QString>("link");
    // Each row names the action to trigger, whether the main window and Form2 are still found
    // afterwards, and the single URL expected at the host, or none when empty.
    QTest::newRow("MnuExit") << "MnuExit" << false << false << QString();
    QTest::newRow("mnuabout") << "mnuabout" << true << true << QString();
    QTest::newRow("Mnunew") << "Mnunew" << true << false << weblinks::bargainPage();
    QTest::newRow("mnuzhuye, with its slash") << "mnuzhuye" << true << false << weblinks::homePage();
}

void TestForm1Menus::itemsDoWhatTheySay()
{
    QFETCH(QString, item);
    QFETCH(bool, mainLoaded);
    QFETCH(bool, aboutLoaded);
    QFETCH(QString, link);
    Form1* form = showMain();
    form->findChild<QAction*>(item)->trigger();
    // Flushes pending deferred deletions, so a window the action closed is gone from the registry
    // before find is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(WindowRegistry::instance().find<Form1>() != nullptr, mainLoaded);
    QCOMPARE(WindowRegistry::instance().find(QStringLiteral("Form2")) != nullptr, aboutLoaded);
    // Exactly one URL for the link rows and none for the others, so a second or duplicate open
    // also fails.
    QCOMPARE(m_fixture->host.opened, link.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(link)});
    QVERIFY(link.isEmpty() || link.endsWith(u'/'));
}

void TestForm1Menus::titlesFrameUntilCleared()
{
    Form1* form = showMain();
    QTest::mousePress(form->Mnu1, Qt::RightButton); // any button opens the file menu
    // The frame appears as soon as the press lands, before the menu is seen.
    QCOMPARE(form->Mnu1->frameShape(), QFrame::Box);
    // QTRY_VERIFY keeps processing events while it polls, because the menu need not be visible yet
    // when the press returns.
    QTRY_VERIFY(form->MnuFile->isVisible());
    form->MnuFile->hide();
    QCOMPARE(form->Mnu1->frameShape(), QFrame::Box); // kept after the menu closes
    QTest::mouseClick(form->Mnu4, Qt::LeftButton);
    // Opening the help title clears the file title's frame.
    QCOMPARE(form->Mnu1->frameShape(), QFrame::NoFrame);
    QCOMPARE(form->Mnu4->frameShape(), QFrame::Box);
    QTRY_VERIFY(form->MnuHelp->isVisible());
    QCOMPARE(form->MnuHelp->pos(), form->mapToGlobal(QPoint(83, 40))); // below the title's left end
    form->MnuHelp->hide();
    // A click on the Bd1 strip clears the frame that is still shown.
    Q_EMIT form->Bd1->Click();
    QCOMPARE(form->Mnu4->frameShape(), QFrame::NoFrame);
}

void TestForm1Menus::keysOpenTheMenusAndSwitchCompactMode()
{
    Form1* form = showMain();
    // The window must be exposed and active for the Alt key clicks to reach it.
    QVERIFY(QTest::qWaitForWindowExposed(form));
    form->activateWindow();
    QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
    QTRY_VERIFY(form->MnuFile->isVisible());
    QCOMPARE(form->Mnu1->frameShape(), QFrame::Box);
    // The separators are lines without text.
    for (QAction* a : form->MnuFile->actions())
        if (a->isSeparator())
            QVERIFY(a->text().isEmpty());
    form->MnuFile->close();
    QTest::keyClick(form, Qt::Key_H, Qt::AltModifier);
    QTRY_VERIFY(form->MnuHelp->isVisible());
    QCOMPARE(form->Mnu4->frameShape(), QFrame::Box);
    QCOMPARE(form->Mnu1->frameShape(), QFrame::NoFrame);
    form->MnuHelp->close();

    // F9 enters compact mode, where the menu keys do nothing, and leaves it again.
    QTest::keyClick(form, Qt::Key_F9);
    // Bd1 being hidden is the sign used here that compact mode is on.
    QVERIFY(form->Bd1->isHidden());
    QTest::keyClick(form, Qt::Key_F, Qt::AltModifier);
    QVERIFY(!form->MnuFile->isVisible());
    QTest::keyClick(form, Qt::Key_F9);
    QVERIFY(!form->Bd1->isHidden());
    // Leaving compact mode brings back the tree as well as Bd1.
    QVERIFY(form->TreeView1->isVisible());
}

void TestForm1Menus::alwaysOnTopCaptionsAlternate()
{
    Form1* form = showMain();
    QAction* item = form->findChild<QAction*>(QStringLiteral("Formtop"));
    // The window starts not on top, so trigger i=0 turns it on, i=1 off and i=2 on again, hence
    // the expected state i % 2 == 0. The captions lose the "(&O)..." ending once triggered.
    const QStringList expected{QStringLiteral("取消置顶"), QStringLiteral("窗口置顶"), QStringLiteral("取消置顶")};
    for (int i = 0; i < expected.size(); ++i) {
        item->trigger();
        QCOMPARE(item->text(), expected[i]);
        QCOMPARE(form->alwaysOnTop(), i % 2 == 0);
        QCOMPARE(bool(form->windowFlags() & Qt::WindowStaysOnTopHint), i % 2 == 0);
        // Changing a window's flags hides it in Qt, so the window must be visible again after each
        // switch.
        QVERIFY(form->isVisible());
    }
}

void TestForm1Menus::compactModeAtDesignSize()
{
    Form1* form = showMain();
    form->Mnumini_Click();
    // The player starts just right of the 7-pixel Bd5 and ends at 7 + 726 = 733, the same right
    // edge as in the normal view (159 + 574).
    QCOMPARE(rect(form->wmp1), QRect(7, 0, 726, 575));
    QCOMPARE(rect(form->Bd9).topLeft(), QPoint(-8, 0));
    QCOMPARE(form->Bd9->width(), 756);
    QCOMPARE(rect(form->Bd10).topLeft(), QPoint(-8, 522));
    QCOMPARE(form->Bd10->width(), 756);
    QCOMPARE(rect(form->Bd5), QRect(0, 0, 7, 530));
    // The failure message is the widget's objectName, so a failing check names which widget stayed
    // visible.
    for (QWidget* hidden :
         {static_cast<QWidget*>(form->Bd1), static_cast<QWidget*>(form->Bd4), static_cast<QWidget*>(form->Bd6),
          static_cast<QWidget*>(form->Mnu), static_cast<QWidget*>(form->TreeView1), static_cast<QWidget*>(form->ImageA),
          static_cast<QWidget*>(form->ImageB)})
        QVERIFY2(!placement::visible(hidden), qPrintable(hidden->objectName()));
    // Bd10 stays shown only while in compact mode; leaving through PtA hides it again.
    QVERIFY(placement::visible(form->Bd10));
}

void TestForm1Menus::hideAndShowTheList()
{
    Form1* form = showMain();
    // Hiding the list moves Bd5 to the left edge, and the player takes over the tree's space.
    QTest::mouseClick(form->ImageA, Qt::LeftButton);
    QCOMPARE(form->wmp1->x(), 7);
    QCOMPARE(form->wmp1->width(), 726);
    QCOMPARE(form->Bd5->x(), 0);
    QVERIFY(!placement::visible(form->TreeView1) && !placement::visible(form->ImageA)
            && placement::visible(form->ImageB));
    QTest::mouseClick(form->ImageB, Qt::LeftButton);
    // Bd5 goes back to the tree's right edge, 7 + 145 = 152. The player starts past Bd5 at 152 + 7
    // = 159 and is 733 - 159 = 574 wide.
    QCOMPARE(form->Bd5->x(), 152);
    QCOMPARE(form->wmp1->x(), 159);
    QCOMPARE(form->wmp1->width(), 574);
    QVERIFY(placement::visible(form->TreeView1) && placement::visible(form->ImageA)
            && !placement::visible(form->ImageB));
}

void TestForm1Menus::hideListCompactLeaveEndsInNormalView()
{
    Form1* form = showMain();
    // The list is hidden before compact mode is entered, yet leaving through PtA must restore the
    // normal view with the list shown.
    form->ImageA_Click();
    form->Mnumini_Click();
    // Shown by hand, because a player mouse move in compact mode is what normally reveals PtA.
    form->PtA->show();
    QTest::mouseClick(form->PtA, Qt::LeftButton);
    QVERIFY(placement::visible(form->TreeView1));
    QVERIFY(placement::visible(form->ImageA));
    QVERIFY(!placement::visible(form->ImageB));
    QVERIFY(!placement::visible(form->PtA) && !placement::visible(form->PtB) && !placement::visible(form->Bd10));
    QCOMPARE(form->wmp1->x(), 159);
    QCOMPARE(form->wmp1->width(), 574);
    QCOMPARE(form->TreeView1->geometry().topLeft(), QPoint(7, 47)); // below the menu strip and the caption
    QCOMPARE(form->Bd5->geometry(), QRect(152, 47, 7, form->TreeView1->height())); // exactly as high as the tree
}

void TestForm1Menus::adSwitchOnlyHidesThePanel()
{
    Form1* form = showMain();
    QVERIFY(form->Option1->isChecked());
    // The page-load count is taken before switching, so any reload caused by the switch shows as a
    // difference.
    const int loads = int(m_fixture->pages.allLoads.size());
    QTest::mouseClick(form->Option2, Qt::LeftButton);
    QVERIFY(!form->Option1->isChecked() && form->Option2->isChecked());
    QVERIFY(!placement::visible(form->WebBrowser1));
    QTest::mouseClick(form->Option1, Qt::LeftButton);
    QVERIFY(placement::visible(form->WebBrowser1));
    QCOMPARE(int(m_fixture->pages.allLoads.size()), loads); // not navigated again
}

void TestForm1Menus::playerMovesShowFloatingButtonsInCompactModeOnly()
{
    Form1* form = showMain();
    form->ImageA->showStore(QStringLiteral("Image2")); // as the handle's own hover leaves it
    // In the normal view a player mouse move puts ImageA back to Image1 but keeps the floating
    // buttons hidden.
    Q_EMIT form->wmp1->MouseMove(0, 0, 10, 10);
    QVERIFY(!placement::visible(form->PtA) && !placement::visible(form->PtB));
    QCOMPARE(form->ImageA->store(), QStringLiteral("Image1"));

    form->Mnumini_Click();
    Q_EMIT form->wmp1->MouseMove(0, 0, 10, 10);
    QVERIFY(placement::visible(form->PtA) && placement::visible(form->PtB));
    // PtB sits right of Bd5 and under Bd9, so its x equals Bd5's width of 7. PtA follows PtB after
    // an 8-pixel gap.
    QCOMPARE(form->PtB->pos(), QPoint(form->Bd5->width(), form->Bd9->height()));
    QCOMPARE(form->PtA->pos(), QPoint(form->PtB->width() + 8, form->Bd9->height()));
    QCOMPARE(form->PtB->x(), 7);
    QCOMPARE(form->PtA->store(), QStringLiteral("Pt1"));
    QCOMPARE(form->PtB->store(), QStringLiteral("Pt4"));

    // A tree mouse move restores ImageB in the same way, from Image3 back to Image4.
    form->ImageB->showStore(QStringLiteral("Image3"));
    Q_EMIT form->TreeView1->MouseMove(0, 0, 5, 5);
    QCOMPARE(form->ImageB->store(), QStringLiteral("Image4"));
}

// Supplies main, which creates the application object and runs each private slot as a test. The
// moc include is needed because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(TestForm1Menus)
#include "tst_form1menus.moc"
