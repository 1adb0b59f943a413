/*
 * Tests TreeView, a QTreeWidget subclass whose Nodes() collection adds items by string key
 * relative to another node, and what it raises. Adding is checked for placement, for the
 * TreeNodeError thrown on bad input and for leaving the tree untouched when it throws. The other
 * tests check the NodeClick signal from a mouse click or Return, Enter and Space (never from arrow
 * keys), the button and shift masks and coordinates of MouseMove, and right-elided long captions
 * that carry their whole text as a tooltip. Each test builds its own tree, and the GUI ones show
 * it and wait for exposure before sending input, since item rectangles only exist once the
 * viewport is laid out.
 */
#include "TreeView.h"

#include <QHelpEvent>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolTip>

class TestTreeView : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void longCaptionsShortenWithTheirTooltip();
    void addPlacesNodes();
    void addErrors_data();
    void addErrors();
    void clickAndKeysRaiseNodeClick_data();
    void clickAndKeysRaiseNodeClick();
    void mouseMoveReportsMasks();
};

namespace {
// Column 0 of each top-level item, in order, so the sibling order can be compared as one list.
QStringList topTexts(const QTreeWidget& t)
{
    QStringList out;
    for (int i = 0; i < t.topLevelItemCount(); ++i)
        out << t.topLevelItem(i)->text(0);
    return out;
}
} // namespace

// Traced: "a" and "b" go to the top level in turn, then a1 and a2 become children of "a" in that
// order and a1x a child of a1. "c" with tvwNext lands right after "b", and "z" with tvwPrevious
// lands right before "a", which gives 零, 甲, 乙, 丙.
void TestTreeView::addPlacesNodes()
{
    TreeView tree;
    auto& nodes = tree.Nodes();
    nodes.Add(QStringLiteral("a"), QStringLiteral("甲"));
    nodes.Add(QStringLiteral("b"), QStringLiteral("乙"));
    nodes.Add(QStringLiteral("a"), tvwChild, QStringLiteral("a1"), QStringLiteral("甲一"));
    nodes.Add(QStringLiteral("a"), tvwChild, QStringLiteral("a2"), QStringLiteral("甲二"));
    nodes.Add(QStringLiteral("a1"), tvwChild, QStringLiteral("a1x"), QStringLiteral("深"));
    nodes.Add(QStringLiteral("b"), tvwNext, QStringLiteral("c"), QStringLiteral("丙"));
    nodes.Add(QStringLiteral("a"), tvwPrevious, QStringLiteral("z"), QStringLiteral("零"));

    // The extra parentheses keep the commas of the list from splitting the macro's arguments.
    QCOMPARE(topTexts(tree), (QStringList{"零", "甲", "乙", "丙"}));
    QTreeWidgetItem* a = nodes.item(QStringLiteral("a"));
    QCOMPARE(a->childCount(), 2);
    QCOMPARE(a->child(1)->text(0), QStringLiteral("甲二"));
    QCOMPARE(nodes.item(QStringLiteral("a1x"))->parent(), nodes.item(QStringLiteral("a1")));
    // Count spans every level: 4 top-level nodes plus a1, a2 and a1x make 7.
    QCOMPARE(nodes.Count(), 7);
    // Nothing is expanded or selected by adding.
    QVERIFY(!a->isExpanded());
    QVERIFY(tree.selectedItems().isEmpty());
    // nodeOf maps a widget item back to its TreeNode, and the key round-trips.
    QCOMPARE(TreeView::nodeOf(a).Key, QStringLiteral("a"));
}

// Every row runs against a tree that already holds "a". The message only has to appear inside
// what(), and 9 lies outside the relationship values used elsewhere.
void TestTreeView::addErrors_data()
{
    QTest::addColumn<QString>("relative");
    QTest::addColumn<int>("relationship");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("message");
    QTest::newRow("duplicate key") << QString() << int(tvwLast) << "a"
                                   << "key is not unique: a";
    // Key "a" is refused even as a child of "a", so uniqueness holds across the whole tree and not
    // only among siblings.
    QTest::newRow("duplicate child key") << "a" << int(tvwChild) << "a"
                                         << "key is not unique: a";
    QTest::newRow("unknown relative") << "nope" << int(tvwChild) << "n"
                                      << "no node with key nope";
    QTest::newRow("empty key") << QString() << int(tvwLast) << ""
                               << "needs a key";
    QTest::newRow("bad relationship") << "a" << 9 << "n"
                                      << "invalid relationship";
}

// Add must throw rather than return, or QFAIL fires. The counts afterwards show that nothing was
// half-inserted: one node, one top-level item and no child under "a". Add has to validate
// everything before it touches the widget.
void TestTreeView::addErrors()
{
    QFETCH(QString, relative);
    QFETCH(int, relationship);
    QFETCH(QString, key);
    QFETCH(QString, message);
    TreeView tree;
    tree.Nodes().Add(QStringLiteral("a"), QStringLiteral("甲"));
    try {
        tree.Nodes().Add(relative, relationship, key, QStringLiteral("x"));
        QFAIL("no error raised");
    } catch (const TreeNodeError& e) {
        // what() is also given as the failure text, so a wrong message shows in the log.
        QVERIFY2(QString::fromUtf8(e.what()).contains(message), e.what());
    }
    // Nothing was added.
    QCOMPARE(tree.Nodes().Count(), 1);
    QCOMPARE(tree.topLevelItemCount(), 1);
    QCOMPARE(tree.topLevelItem(0)->childCount(), 0);
}

void TestTreeView::clickAndKeysRaiseNodeClick_data()
{
    // The key column also encodes the mouse case as 0, which no Qt key code uses.
    QTest::addColumn<int>("key"); // 0 = mouse click
    QTest::newRow("mouse") << 0;
    QTest::newRow("Return") << int(Qt::Key_Return);
    QTest::newRow("Enter") << int(Qt::Key_Enter);
    QTest::newRow("Space") << int(Qt::Key_Space);
}

// The child is only clickable once its parent is expanded, because a collapsed child has an empty
// visual rect. Keys act on the current item, so that is set first. The signal's first argument
// holds the TreeNode, and its Key identifies which node was activated.
void TestTreeView::clickAndKeysRaiseNodeClick()
{
    QFETCH(int, key);
    TreeView tree;
    tree.resize(200, 200);
    tree.Nodes().Add(QStringLiteral("cat"), QStringLiteral("中央电视台"));
    tree.Nodes().Add(QStringLiteral("cat"), tvwChild, QStringLiteral("yitao1"), QStringLiteral("CCTV-1综合"));
    tree.expandAll();
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));

    QSignalSpy clicks(&tree, &TreeView::NodeClick);
    QTreeWidgetItem* item = tree.Nodes().item(QStringLiteral("yitao1"));
    if (key == 0) {
        // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to
        // the tree widget.
        QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, tree.visualItemRect(item).center());
    } else {
        tree.setCurrentItem(item);
        QTest::keyClick(&tree, Qt::Key(key));
    }
    QCOMPARE(clicks.size(), 1);
    QCOMPARE(clicks.at(0).at(0).value<TreeNode>().Key, QStringLiteral("yitao1"));

    // Arrow keys move without playing anything.
    QTest::keyClick(&tree, Qt::Key_Up);
    // Up moves the current item to the parent "cat", and the count stays at 1.
    QCOMPARE(clicks.size(), 1);
}

// A synthetic move with the right button held and Shift plus Control pressed is sent straight to
// the viewport. The signal reports the right button as 2 and that pair of modifiers as 3. The x
// and y it reports are in the tree's own coordinates, so the viewport's offset inside the tree is
// added to (30, 40).
void TestTreeView::mouseMoveReportsMasks()
{
    TreeView tree;
    tree.resize(200, 200);
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QSignalSpy moves(&tree, &TreeView::MouseMove);
    // The local position is viewport-relative. NoButton is the button that caused the event (none
    // for a move), while RightButton is the set of buttons held.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 40), tree.viewport()->mapToGlobal(QPointF(30, 40)), Qt::NoButton,
                     Qt::RightButton, Qt::ShiftModifier | Qt::ControlModifier);
    QApplication::sendEvent(tree.viewport(), &move);
    QCOMPARE(moves.size(), 1);
    QCOMPARE(moves.at(0).at(0).toInt(), 2);
    QCOMPARE(moves.at(0).at(1).toInt(), 3);
    const QPoint inTree = tree.viewport()->mapTo(&tree, QPoint(30, 40));
    QCOMPARE(moves.at(0).at(2).toFloat(), float(inTree.x()));
    QCOMPARE(moves.at(0).at(3).toFloat(), float(inTree.y()));
}

QTEST_MAIN(TestTreeView)
void TestTreeView::longCaptionsShortenWithTheirTooltip()
{
    TreeView tree;
    // 145 pixels is too narrow for the long caption. ElideRight with no horizontal scroll bar
    // keeps the item's rect inside the viewport instead of widening it.
    tree.resize(145, 200);
    tree.Nodes().Add(QStringLiteral("a"), QStringLiteral("新疆维语新闻综合频道新疆维语新闻综合频道"));
    tree.Nodes().Add(QStringLiteral("b"), QStringLiteral("短"));
    tree.show();
    QVERIFY(QTest::qWaitForWindowExposed(&tree));
    QCOMPARE(tree.textElideMode(), Qt::ElideRight);
    QVERIFY(!tree.horizontalScrollBar()->isVisible());
    const QModelIndex longOne = tree.model()->index(0, 0);
    const QModelIndex shortOne = tree.model()->index(1, 0);
    QVERIFY(tree.visualRect(longOne).right() < tree.viewport()->width()); // shortened, not scrolled
    // captionCut tells whether the caption drawn for an index was shortened, the short one being
    // whole.
    QVERIFY(tree.captionCut(longOne));
    QVERIFY(!tree.captionCut(shortOne));
    // The tooltip of a shortened caption is the whole caption; a whole one has none.
    const QPoint at = tree.visualRect(longOne).center();
    QHelpEvent help(QEvent::ToolTip, at, tree.viewport()->mapToGlobal(at));
    QCoreApplication::sendEvent(tree.viewport(), &help);
    // QTRY polls because the tooltip text is set while events are processed, not at once on
    // sendEvent.
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("新疆维语新闻综合频道新疆维语新闻综合频道"));
    const QPoint shortAt = tree.visualRect(shortOne).center();
    QHelpEvent none(QEvent::ToolTip, shortAt, tree.viewport()->mapToGlobal(shortAt));
    QCoreApplication::sendEvent(tree.viewport(), &none);
    // Either result passes, because the previous tooltip may still be hiding when the short
    // caption's help event arrives.
    QTRY_VERIFY(QToolTip::text().isEmpty() || !QToolTip::isVisible());
}

#include "tst_treeview.moc"
