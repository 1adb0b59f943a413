/*
 * Checks that menus::build turns a flat list of MenuRow entries into named QMenu and QAction
 * objects under a window, and that menus::bind and menus::run attach verbs to those actions or to
 * widgets found by object name. Each row gives a name, a text, a parent name and an optional
 * shortcut. Each test gets a fresh WindowFixture in init, whose host records the links it opens
 * and the message boxes it shows. Home and Other are registered with WindowRegistry so that verbs
 * can show, find and unload them by type. The data-driven verbs test fires each verb through a
 * menu item and then a link label, and compares which windows remain, how many reloads ran and
 * which link was opened.
 */
#include "LinkLabel.h"
#include "MenuBuilder.h"
#include "WindowFixture.h"
#include "WindowRegistry.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QTest>

namespace {

using menus::ActionRow;
using menus::MenuRow;
using menus::Verb;

// A form with its own menu bar and a link label named Label1, the name that bind looks up in the
// verbs test. It counts Form_Load and reloadContent calls separately, so a test can tell a fresh
// load from a Reload verb.
class Home : public Form
{
public:
    Home()
    {
        bar = new QMenuBar(this);
        label = new LinkLabel(QStringLiteral("去别处"), this);
        label->setObjectName(QStringLiteral("Label1"));
        label->resize(80, 20);
    }
    void Form_Load() override { ++loads; }
    void reloadContent() override { ++reloads; }
    QMenuBar* bar;
    LinkLabel* label;
    int loads = 0;
    int reloads = 0;
};

// An empty second form type, used only as the target of Switch and Open. Whether the registry
// still finds one is what the verbs rows compare.
class Other : public Form
{};

// There are two top-level rows with an empty parent. MnuFile gains children and so becomes a menu;
// zxh has none and stays a plain command. The text "-" makes s1 a separator, and MnuDeep sits two
// levels down, under MnuSub, which is itself under MnuFile.
const QList<MenuRow> kRows{
    {QStringLiteral("MnuFile"), QStringLiteral("选项(&F)"), {}},
    {QStringLiteral("MnuOpen"), QStringLiteral("打开(&O)"), QStringLiteral("MnuFile"),
     QKeySequence(QStringLiteral("Ctrl+O"))},
    {QStringLiteral("s1"), QStringLiteral("-"), QStringLiteral("MnuFile")},
    {QStringLiteral("MnuSub"), QStringLiteral("更多"), QStringLiteral("MnuFile")},
    {QStringLiteral("MnuDeep"), QStringLiteral("深处"), QStringLiteral("MnuSub")},
    {QStringLiteral("zxh"), QStringLiteral("最小化"), {}},
};

} // namespace

class TestMenuBuilder : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void rowsBecomeNamedMenus();
    void withoutBarTitlesArePopUps();
    void verbs_data();
    void verbs();
    void unknownNamesAreReportedNotCrashed();
    void clientAreaLiesBelowTheMenuBar();

private:
    WindowFixture* m_fixture = nullptr;
};

void TestMenuBuilder::init()
{
    // A new fixture for every test function and every data row, so host.opened and host.boxes
    // start empty each time.
    m_fixture = new WindowFixture;
    // Registering by type name lets show<Home>() work and lets a row's target string "Other"
    // resolve to this class.
    WindowRegistry::instance().registerWindow<Home>(QStringLiteral("Home"));
    WindowRegistry::instance().registerWindow<Other>(QStringLiteral("Other"));
}

// Deleting the fixture here throws away what the host recorded before the next row starts.
void TestMenuBuilder::cleanup() { delete m_fixture; }

void TestMenuBuilder::rowsBecomeNamedMenus()
{
    Home home;
    // With a bar passed in, the top-level rows are placed on that bar in row order.
    const menus::Menus built = menus::build(&home, home.bar, kRows);
    QMenu* file = built.menu(QStringLiteral("MnuFile"));
    QVERIFY(file);
    QCOMPARE(file->objectName(), QStringLiteral("MnuFile"));
    QCOMPARE(file->title(), QStringLiteral("选项(&F)"));
    // titles() holds only the top-level rows that became menus, so zxh, which has no children, is
    // left out.
    QCOMPARE(built.titles(), QList<QMenu*>{file});
    // The bar holds the file menu and the command without a sub-menu, in row order.
    const QList<QAction*> onBar = home.bar->actions();
    // Two bar entries: the menu action of MnuFile and the bare zxh action. Rows nested deeper
    // never reach the bar.
    QCOMPARE(onBar.size(), 2);
    QCOMPARE(onBar[0], file->menuAction());
    QCOMPARE(onBar[1]->objectName(), QStringLiteral("zxh"));
    QCOMPARE(onBar[1]->menu(), nullptr);

    const QList<QAction*> items = file->actions();
    QCOMPARE(items.size(), 3);
    QCOMPARE(items[0]->objectName(), QStringLiteral("MnuOpen"));
    QCOMPARE(items[0]->text(), QStringLiteral("打开(&O)"));
    QCOMPARE(items[0]->shortcut(), QKeySequence(QStringLiteral("Ctrl+O")));
    QVERIFY(items[1]->isSeparator());
    QCOMPARE(items[1]->objectName(), QStringLiteral("s1"));
    // A row that has children becomes a sub-menu, and its menuAction takes the row's place among
    // its parent's items.
    QCOMPARE(items[2]->menu(), built.menu(QStringLiteral("MnuSub")));
    // A leaf row is a QAction that built.action() returns, the same object that sits in its parent
    // menu.
    QCOMPARE(built.menu(QStringLiteral("MnuSub"))->actions().value(0), built.action(QStringLiteral("MnuDeep")));
    // Found by name from the window, as tests and handlers look for them.
    QCOMPARE(home.findChild<QAction*>(QStringLiteral("MnuDeep")), built.action(QStringLiteral("MnuDeep")));
}

void TestMenuBuilder::withoutBarTitlesArePopUps()
{
    Home home;
    // mid(0, 5) drops zxh, and the null bar leaves home.bar untouched, so the built menus can only
    // serve as pop-ups.
    const menus::Menus built = menus::build(&home, nullptr, kRows.mid(0, 5));
    QMenu* file = built.menu(QStringLiteral("MnuFile"));
    QVERIFY(file);
    // Nothing was added to home.bar, even though the window has one.
    QVERIFY(home.bar->actions().isEmpty());
    // The shortcut works while every menu is closed.
    QVERIFY(home.actions().contains(built.action(QStringLiteral("MnuOpen"))));
}

void TestMenuBuilder::verbs_data()
{
    QTest::addColumn<int>("verb");
    QTest::addColumn<QString>("target");
    QTest::addColumn<bool>("homeLoaded");
    QTest::addColumn<bool>("otherLoaded");
    QTest::addColumn<QString>("linkOpened");
    QTest::addColumn<int>("reloads");

    // Switch replaces Home with Other, Open shows Other and keeps Home, Reload calls reloadContent
    // once per click, and Link hands the target to the host's opener.
    QTest::newRow("switch") << int(Verb::Switch) << "Other" << false << true << QString() << 0;
    QTest::newRow("open") << int(Verb::Open) << "Other" << true << true << QString() << 0;
    QTest::newRow("reload") << int(Verb::Reload) << QString() << true << false << QString() << 1;
    QTest::newRow("link") << int(Verb::Link) << "http://deals.example.invalid/" << true << false
                          << "http://deals.example.invalid/" << 0;
    // Form99 is not registered, so Switch changes nothing: Home stays and no Other appears.
    QTest::newRow("switch to a window not built") << int(Verb::Switch) << "Form99" << true << false << QString() << 0;
}

void TestMenuBuilder::verbs()
{
    QFETCH(int, verb);
    QFETCH(QString, target);
    QFETCH(bool, homeLoaded);
    QFETCH(bool, otherLoaded);
    QFETCH(QString, linkOpened);
    QFETCH(int, reloads);

    WindowRegistry& registry = WindowRegistry::instance();
    // Shown through the registry, unlike the stack-built Homes elsewhere, so find<Home>() can see
    // it and a Switch can remove it.
    auto* home = registry.show<Home>();
    QVERIFY(home);
    const menus::Menus built = menus::build(home, home->bar, kRows);
    // The same verb and target are bound to a menu item and to the label, by object name.
    const QList<ActionRow> actions{{QStringLiteral("MnuDeep"), Verb(verb), target},
                                   {QStringLiteral("Label1"), Verb(verb), target}};
    // bind returns the names it could not resolve, and here both resolve.
    QCOMPARE(menus::bind(home, built, actions), QStringList());

    // Once through the menu item, once through the link label: both do the same.
    for (int way = 0; way < 2; ++way) {
        // The second pass runs only while Home survives. After a Switch, the label belongs to a
        // window that is gone.
        if (way == 1) {
            if (!homeLoaded)
                break; // the window went with the first click
            // Any Other left by the first click is unloaded, so otherLoaded on this pass reflects
            // only what the label click did.
            if (Other* other = registry.find<Other>())
                registry.unload(other, false);
            // Deferred deletions are flushed so that the unloaded Other no longer answers find()
            // before the click.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTest::mouseClick(home->label, Qt::LeftButton);
        } else {
            // The first pass fires the verb from the menu item, without opening any menu.
            built.action(QStringLiteral("MnuDeep"))->trigger();
        }
        // Runs deferred deletions so that a window the verb closed is really gone before find() is
        // asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(registry.find<Home>() != nullptr, homeLoaded);
        QCOMPARE(registry.find<Other>() != nullptr, otherLoaded);
        // Reloads add up over both passes. For the reload row the expected counts are 1 × (0 + 1)
        // = 1 and then 1 × (1 + 1) = 2.
        if (homeLoaded)
            QCOMPARE(home->reloads, reloads * (way + 1));
    }
    // A link is opened only in the link row, and the first recorded URL must equal the target.
    QCOMPARE(m_fixture->host.opened.isEmpty(), linkOpened.isEmpty());
    if (!linkOpened.isEmpty())
        QCOMPARE(m_fixture->host.opened.first(), QUrl(linkOpened));
    // openSucceeds keeps its default here, so no row may put up a message box.
    QVERIFY(m_fixture->host.boxes.isEmpty());
}

void TestMenuBuilder::unknownNamesAreReportedNotCrashed()
{
    Home home;
    int handled = 0;
    const menus::Menus built = menus::build(&home, home.bar, kRows);
    // "nothing" names neither an action nor a widget, so bind reports it. The Handler verb takes
    // no target and calls the given lambda.
    const QStringList missing = menus::bind(&home, built,
                                            {{QStringLiteral("nothing"), Verb::Open, QStringLiteral("Other")},
                                             {QStringLiteral("zxh"), Verb::Handler, {}, [&handled] { ++handled; }}});
    // Only the unresolved name comes back, and the valid zxh binding is still made.
    QCOMPARE(missing, QStringList{QStringLiteral("nothing")});
    // Triggering zxh runs the handler exactly once.
    built.action(QStringLiteral("zxh"))->trigger();
    QCOMPARE(handled, 1);
    // A link whose browser cannot start tells the user and keeps the window.
    m_fixture->host.openSucceeds = false;
    // run carries out one row's verb on the window directly, without binding it to anything.
    menus::run(&home, {QStringLiteral("x"), Verb::Link, QStringLiteral("http://deals.example.invalid/")});
    // The failed open produces exactly one message box, and that box names the address.
    QCOMPARE(m_fixture->host.boxes.size(), 1);
    QVERIFY(m_fixture->host.boxes[0].text.contains(QStringLiteral("http://deals.example.invalid/")));
}

void TestMenuBuilder::clientAreaLiesBelowTheMenuBar()
{
    Other form;
    // The menu bar comes from the form itself this time, not from a QMenuBar created by hand.
    QMenuBar* bar = form.addMenuBar();
    menus::build(&form, bar, kRows);
    // Afterwards the minimum and maximum sizes match and the min/max buttons are gone, as the last
    // two checks show.
    form.setFixedBorder(false, false);
    // The size asked for is the client area below the bar, so the whole window is 333 plus the
    // bar's height tall.
    form.setClientSize(QSize(301, 333));
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    QWidget* client = form.clientArea();
    QVERIFY(client != &form);
    QCOMPARE(client->size(), QSize(301, 333));
    // The client area starts exactly where the bar ends.
    QCOMPARE(client->y(), bar->height());
    QCOMPARE(form.minimumSize(), form.maximumSize()); // a fixed border
    QVERIFY(!(form.windowFlags() & Qt::WindowMinMaxButtonsHint));
}

QTEST_MAIN(TestMenuBuilder)
#include "tst_menubuilder.moc"
