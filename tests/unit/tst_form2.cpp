/*
 * Checks Form2, the window that mnuabout loads. The tests cover where and how it opens, its four
 * LinkLabel captions, placement, fonts and colours, what each label click hands to the host, and
 * whether the window stays loaded. They also cover double clicks and drags on its surface. Fixture
 * handling matches the main-window tests: a new WindowFixture and registerWindows before each
 * test, and deletion afterwards. show opens the window through the registry and waits until it is
 * exposed, so the mouse events sent later reach a mapped window.
 */
#include "Form2.h"
#include "LinkLabel.h"
#include "LumivoBuildValues.h"
#include "RegisterWindows.h"
#include "WebLinks.h"
#include "WindowFixture.h"
#include "WindowRegistry.h"

#include <QCursor>
#include <QTest>

class TestForm2 : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();
    void opensTopmostAtThePointer();
    void labelsAsDesigned_data();
    void labelsAsDesigned();
    void hoverColouring();
    void clicks_data();
    void clicks();
    void doubleClickClosesOnlyFromTheSurface();
    void anyButtonOnTheSurfaceDrags();

private:
    Form2* show();
    WindowFixture* m_fixture = nullptr;
};

void TestForm2::init()
{
    m_fixture = new WindowFixture;
    registerWindows();
}

void TestForm2::cleanup() { delete m_fixture; }

Form2* TestForm2::show()
{
    Form2* form = WindowRegistry::instance().show<Form2>();
    // The wait's result is ignored; a null form is returned as is for the caller's QVERIFY.
    if (form)
        (void)QTest::qWaitForWindowExposed(form);
    return form;
}

void TestForm2::opensTopmostAtThePointer()
{
    QCursor::setPos(1200, 700); // near the screen's edge: no check keeps it inside
    Form2* form = show();
    QVERIFY(form);
    QCOMPARE(form->windowTitle(), QStringLiteral("关于我们"));
    QVERIFY(form->windowFlags() & Qt::WindowStaysOnTopHint);
    // Its top-left is the pointer position set above, not adjusted to fit the screen.
    QCOMPARE(form->pos(), QPoint(1200, 700));
    // The design size, wider and taller only where the configured addresses need it.
    QVERIFY(form->clientArea()->width() >= 287);
    QVERIFY(form->clientArea()->height() >= 242);
    QVERIFY(!(form->windowFlags() & Qt::WindowMinMaxButtonsHint));
    // Shown again while loaded: it stays where it is.
    QCursor::setPos(10, 10);
    // A second show returns the same instance and leaves it where it is, not at the new pointer
    // position 10,10.
    QCOMPARE(WindowRegistry::instance().show<Form2>(), form);
    QCOMPARE(form->pos(), QPoint(1200, 700));
}

void TestForm2::labelsAsDesigned_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QPoint>("topLeft");
    QTest::addColumn<qreal>("points");
    QTest::addColumn<QColor>("colour");
    QTest::addColumn<QString>("tooltip");
    QTest::addColumn<QString>("address");
    // The Label1 and Label2 captions come from build-time values, so the rows are built from the
    // same values rather than fixed text.
    const QString qq = QString::fromUtf8(buildvalues::SupportQq);
    QTest::newRow("Label1") << "Label1"
                            << "   QQ " + qq << QPoint(72, 24) << 21.75 << QColor(0, 192, 192) << "点击Q我" << qq;
    QTest::newRow("Label3") << "Label3"
                            << "       官方主页" + weblinks::homePage() << QPoint(16, 152) << 18.0 << QColor(255, 0, 0)
                            << "单击此处" << weblinks::homePage();
    QTest::newRow("Label2") << "Label2"
                            << "       邮箱" + QString::fromUtf8(buildvalues::SupportEmail) << QPoint(48, 104) << 18.0
                            << QColor(0, 192, 192) << QString() << QString::fromUtf8(buildvalues::SupportEmail);
    QTest::newRow("Label4") << "Label4"
                            << "网页版:" + QUrl(weblinks::productSite()).host() << QPoint(32, 216) << 14.25
                            << QColor(0, 255, 0) << QString() << QUrl(weblinks::productSite()).host();
}

void TestForm2::labelsAsDesigned()
{
    QFETCH(QString, name);
    QFETCH(QString, text);
    QFETCH(QPoint, topLeft);
    QFETCH(qreal, points);
    QFETCH(QColor, colour);
    QFETCH(QString, tooltip);
    QFETCH(QString, address);
    Form2* form = show();
    auto* label = form->findChild<LinkLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), text);
    // At its design left; its top as designed unless the texts above need the room; its text
    // whole inside the window.
    QCOMPARE(label->x(), topLeft.x());
    // The label may sit up to 80 pixels below its design top when wrapped text above pushes it
    // down; e.g. Label3, designed at 152, may be as low as 232.
    QVERIFY(label->y() <= topLeft.y() + 80);
    // textBounds is in the label's own coordinates. Translating it by pos gives window
    // coordinates, so it can be checked against both the label's geometry and the window's rect.
    const QRect drawn = label->textBounds().translated(label->pos());
    QVERIFY(label->geometry().contains(drawn));
    QVERIFY(form->rect().contains(drawn));
    // The address reads whole on one line: the caption's line and the address's at most.
    const QFontMetrics metrics(label->font());
    // The failure message is the address itself, so a label too narrow for its address names it.
    QVERIFY2(metrics.horizontalAdvance(address) <= label->contentsRect().width(), qPrintable(address));
    QVERIFY2(drawn.height() <= 2 * metrics.lineSpacing(), qPrintable(QString::number(drawn.height())));
    QCOMPARE(label->font().pointSizeF(), points);
    QCOMPARE(label->palette().color(QPalette::WindowText), colour);
    QCOMPARE(label->toolTip(), tooltip);
}

void TestForm2::hoverColouring()
{
    Form2* form = show();
    // Reads the text colour the label currently paints with.
    const auto colour = [](QLabel* l) { return l->palette().color(QPalette::WindowText); };
    QTest::mouseMove(form->Label1, QPoint(5, 5));
    // QTRY_COMPARE processes events while it waits, since the colour changes only after the hover
    // is handled.
    QTRY_COMPARE(colour(form->Label1), QColor(255, 0, 0));
    QCOMPARE(colour(form->Label3), QColor(255, 0, 0)); // red from the start, until the surface is crossed
    QTest::mouseMove(form, QPoint(5, 5));
    QTRY_COMPARE(colour(form->Label1), QColor(0, 192, 192));
    QCOMPARE(colour(form->Label3), QColor(0, 192, 192));
    QTest::mouseMove(form->Label3, QPoint(5, 5));
    QTRY_COMPARE(colour(form->Label3), QColor(255, 0, 0));
    QCOMPARE(colour(form->Label2), QColor(0, 192, 192)); // never changes
}

void TestForm2::clicks_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("opened");
    QTest::addColumn<bool>("staysOpen");
    QTest::newRow("Label1: QQ chat through the hidden browser")
        << "Label1"
        << "tencent://message/?uin=" + QString::fromUtf8(buildvalues::SupportQq) << false;
    QTest::newRow("Label3: home page") << "Label3" << weblinks::homePage() << false;
    // Label1 and Label3 close the window after opening their address; Label4 opens one and stays;
    // Label2 opens nothing and stays.
    QTest::newRow("Label4: product site") << "Label4" << weblinks::productSite() << true;
    QTest::newRow("Label2: nothing") << "Label2" << QString() << true;
}

void TestForm2::clicks()
{
    QFETCH(QString, name);
    QFETCH(QString, opened);
    QFETCH(bool, staysOpen);
    Form2* form = show();
    QTest::mouseClick(form->findChild<LinkLabel*>(name), Qt::LeftButton);
    // Flushes deferred deletions so that a window closed by the click is gone before the registry
    // is asked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(m_fixture->host.opened, opened.isEmpty() ? QList<QUrl>{} : QList<QUrl>{QUrl(opened)});
    QCOMPARE(WindowRegistry::instance().find<Form2>() != nullptr, staysOpen);
    QVERIFY(m_fixture->pages.allLoads.isEmpty()); // the chat address is never loaded as a page
}

void TestForm2::doubleClickClosesOnlyFromTheSurface()
{
    Form2* form = show();
    // Double clicks on the Label2 and Label4 labels leave the window loaded.
    QTest::mouseDClick(form->Label2, Qt::LeftButton);
    QTest::mouseDClick(form->Label4, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(WindowRegistry::instance().find<Form2>(), form);
    // A right-button double click on the bare surface is enough to close the window.
    QTest::mouseDClick(form, Qt::RightButton, {}, QPoint(5, 5));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(WindowRegistry::instance().find<Form2>(), nullptr);
}

void TestForm2::anyButtonOnTheSurfaceDrags()
{
    QCursor::setPos(100, 100);
    Form2* form = show();
    // The press goes to the widget under test, and the move and release go to the form. The move
    // carries the held button in its buttons state, as in a real drag.
    const auto drag = [form](QWidget* on, Qt::MouseButton button, QPoint by) {
        const QPoint start = on->mapToGlobal(QPoint(2, 2));
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(2, 2), QPointF(start), button, button, {});
        QCoreApplication::sendEvent(on, &press);
        QMouseEvent move(QEvent::MouseMove, QPointF(2, 2) + by, QPointF(start + by), Qt::NoButton, button, {});
        QCoreApplication::sendEvent(form, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2) + by, QPointF(start + by), button, {}, {});
        QCoreApplication::sendEvent(form, &release);
    };
    drag(form, Qt::MiddleButton, QPoint(40, 30));
    // Opened at the pointer 100,100 and dragged by 40,30 with the middle button, the window ends
    // at 140,130.
    QCOMPARE(form->pos(), QPoint(140, 130));
    drag(form->Label2, Qt::LeftButton, QPoint(40, 30)); // a press on a label starts no drag
    QCOMPARE(form->pos(), QPoint(140, 130));
}

// Supplies main, which creates the application object and runs each private slot as a test; the
// moc include is needed for the Q_OBJECT class declared in this file.
QTEST_MAIN(TestForm2)
#include "tst_form2.moc"
