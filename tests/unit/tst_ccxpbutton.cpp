/*
 * Drives the ccXPButton control from outside. A Rig places one button on a host widget, loads it
 * from an empty PropertyBag, and replays scripted Steps of activation, mouse, key, focus and
 * default-button input, recording the Click, DblClick, MouseMove and FormActivate signals as
 * strings. Data-driven tests compare state() after each step and the recorded events, and pixel
 * tests check image() and the grabbed window against colours from xpbutton::StateTable converted
 * with colorFromBgr. Further tests cover access keys taken from captions, the minimum size, font
 * and property changes, saved-data round trips, cursor snapping, and activation through real, MDI
 * and synthetic window events.
 */
#include "ccXPButton.h"
#include "ccXPButtonColors.h"
#include "ccXPButtonHook.h"
#include "PropertyBag.h"
#include "XPButtonPainter.h"

#include <QMdiArea>
#include <QMdiSubWindow>
#include <QSignalSpy>
#include <QTest>

namespace {

// Each action becomes one synthetic event or call in Rig::run, except Default, which sets the
// ambient display-as-default flag.
enum class Act { Activate, Deactivate, Move, Press, Release, DblClick, KeyDown, KeyUp, Leave, FocusIn, Default };

struct Step
{
    Act act;
    // Position in the button's own coordinates, used only by mouse actions.
    QPoint pos = {};
    // Qt key code for key actions. Default reuses it as 0 or 1, and behaviour() treats a Press
    // with key 2 as a right-button press.
    int key = 0;
};
using Steps = QList<Step>;

// In lies inside a 75 x 23 button. Out lies beyond its right and bottom edges, since both points
// are in button coordinates.
constexpr QPoint In(30, 10);
constexpr QPoint Out(120, 60);

Step activate() { return {Act::Activate}; }
Step deactivate() { return {Act::Deactivate}; }
Step move(QPoint p) { return {Act::Move, p}; }
Step press(QPoint p = In) { return {Act::Press, p}; }
Step release(QPoint p = In) { return {Act::Release, p}; }
Step dblClick(QPoint p = In) { return {Act::DblClick, p}; }
Step keyDown(int key) { return {Act::KeyDown, {}, key}; }
Step keyUp(int key) { return {Act::KeyUp, {}, key}; }
Step leave() { return {Act::Leave}; }
Step focusIn() { return {Act::FocusIn}; }
Step displayAsDefault(bool on) { return {Act::Default, {}, on ? 1 : 0}; }

// A host window with one button loaded from saved data, as a window would place it.
struct Rig
{
    // The button sits at (10,10) in a 200 x 100 host, and the default size is the one the pixel
    // tables in elementPixels assume.
    explicit Rig(QSize size = {75, 23})
    {
        host.resize(200, 100);
        button = new ccXPButton(&host);
        button->setGeometry(QRect(QPoint(10, 10), size));
        // Loading from an empty bag gives the saved-data defaults, such as the caption &OK, as
        // savedDataOrderAndDefaults checks.
        button->ReadProperties(PropertyBag());
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        // Whatever the platform did on showing (activation, focus), start from an inactive,
        // unfocused host; tests that need the real thing ask for it.
        button->clearFocus();
        run(deactivate());
        // Connecting only after the setup deactivation keeps its FormActivate out of events, so
        // each test's expected list starts with its own steps.
        recordEvents();
    }

    // Each handler uses the button as its context object, so it is disconnected when the button is
    // destroyed. MouseMove arguments are ignored, and FormActivate appends its argument, giving
    // Activate1 or Activate0.
    void recordEvents()
    {
        QObject::connect(button, &ccXPButton::Click, button, [this] { events << QStringLiteral("Click"); });
        QObject::connect(button, &ccXPButton::DblClick, button, [this] { events << QStringLiteral("DblClick"); });
        QObject::connect(button, &ccXPButton::MouseMove, button,
                         [this](qint16, qint16, float, float) { events << QStringLiteral("Move"); });
        QObject::connect(button, &ccXPButton::FormActivate, button,
                         [this](qint32 s) { events << QStringLiteral("Activate%1").arg(s); });
    }

    // Keeps held in step with the synthetic events: a press or double click adds the button, a
    // release removes it, and each event carries the resulting set as a real mouse event would.
    // sendEvent delivers the event to the button synchronously.
    void mouse(QEvent::Type type, QPoint pos, Qt::MouseButton b)
    {
        if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
            held |= b;
        else if (type == QEvent::MouseButtonRelease)
            held &= ~Qt::MouseButtons(b);
        QMouseEvent e(type, QPointF(pos), QPointF(button->mapToGlobal(pos)), b, held, Qt::NoModifier);
        QApplication::sendEvent(button, &e);
    }

    void run(const Step& s)
    {
        switch (s.act) {
        case Act::Activate:
        case Act::Deactivate: {
            // Activation goes to the host, not to the button, so the button has to learn of it
            // through its window.
            QEvent e(s.act == Act::Activate ? QEvent::WindowActivate : QEvent::WindowDeactivate);
            QApplication::sendEvent(&host, &e);
            break;
        }
        case Act::Move:
            mouse(QEvent::MouseMove, s.pos, Qt::NoButton);
            break;
        case Act::Press:
            mouse(QEvent::MouseButtonPress, s.pos, Qt::LeftButton);
            break;
        case Act::Release:
            mouse(QEvent::MouseButtonRelease, s.pos, Qt::LeftButton);
            break;
        case Act::DblClick:
            mouse(QEvent::MouseButtonDblClick, s.pos, Qt::LeftButton);
            break;
        case Act::KeyDown:
            // QTest key functions deliver straight to the button, whatever widget has the focus.
            QTest::keyPress(button, Qt::Key(s.key));
            break;
        case Act::KeyUp:
            QTest::keyRelease(button, Qt::Key(s.key));
            break;
        case Act::Leave: {
            QEvent e(QEvent::Leave);
            QApplication::sendEvent(button, &e);
            break;
        }
        case Act::FocusIn: {
            QFocusEvent e(QEvent::FocusIn, Qt::OtherFocusReason);
            QApplication::sendEvent(button, &e);
            break;
        }
        case Act::Default:
            // key holds 1 for on and 0 for off, as displayAsDefault stores it.
            button->setAmbientDisplayAsDefault(s.key != 0);
            break;
        }
    }

    QStringList events; // first: it must outlive the window, which reports its own closing
    // Starts with no buttons held and is changed only by mouse().
    Qt::MouseButtons held;
    QWidget host;
    ccXPButton* button = nullptr;
};

// One expected colour at one point, with the alpha byte removed.
struct Pixel
{
    QPoint at;
    quint32 rgb;
};

} // namespace

// Registers the custom column types so QTest::addColumn and QFETCH can carry them.
Q_DECLARE_METATYPE(Steps)
Q_DECLARE_METATYPE(QList<Pixel>)

class TestCcXPButton : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void statePixels_data();
    void statePixels();
    void gradientRoundsTiesToEven();
    void disabledLook();
    void captionColour_data();
    void captionColour();
    void sixPixelButton();
    void behaviour_data();
    void behaviour();
    void accessKeyFromCaption_data();
    void accessKeyFromCaption();
    void altKeyClicks();
    void accessKeyEndsSpacePress();
    void minimumSize_data();
    void minimumSize();
    void fontChangesRedraw();
    void newInstanceCaption_data();
    void newInstanceCaption();
    void newInstanceAnswersMouse();
    void savedDataOrderAndDefaults();
    void snapMouseToCentre();
    void hooksFollowRealWindows();
    void subWindowActivation();
};

// Where each coloured element lies on a 75 x 23 button.
static QList<Pixel> elementPixels(int state)
{
    // Selects the colour row for the state. state is used directly as the index, so it must be a
    // valid State value.
    const auto& k = xpbutton::StateTable[std::size_t(state)];
    // Converts a stored BGR value to the RGB held in the image and drops alpha, so it can be
    // compared with a masked pixel.
    auto c = [](quint32 bgr) { return xpbutton::colorFromBgr(bgr).rgb() & 0xFFFFFF; };
    const int W = 75, H = 23;
    // Frame pixels are sampled at the middle of each side. Each corner repeats one pattern; for
    // the top-left, (0,1) and (1,0) take cornerNeighbour, (0,2) and (2,0) cornerEdge, and (1,1)
    // cornerInner, while (0,0) is outside the mask.
    QList<Pixel> px = {
        {{37, 0}, c(k.frame)},
        {{0, 11}, c(k.frame)},
        {{37, H - 1}, c(k.frame)},
        {{W - 1, 11}, c(k.frame)},
        {{0, 1}, c(k.cornerNeighbour)},
        {{0, 2}, c(k.cornerEdge)},
        {{1, 0}, c(k.cornerNeighbour)},
        {{1, 1}, c(k.cornerInner)},
        {{2, 0}, c(k.cornerEdge)},
        {{W - 1, 1}, c(k.cornerNeighbour)},
        {{W - 1, 2}, c(k.cornerEdge)},
        {{W - 2, 0}, c(k.cornerNeighbour)},
        {{W - 2, 1}, c(k.cornerInner)},
        {{W - 3, 0}, c(k.cornerEdge)},
        {{0, H - 2}, c(k.cornerNeighbour)},
        {{0, H - 3}, c(k.cornerEdge)},
        {{1, H - 1}, c(k.cornerNeighbour)},
        {{1, H - 2}, c(k.cornerInner)},
        {{2, H - 1}, c(k.cornerEdge)},
        {{W - 1, H - 2}, c(k.cornerNeighbour)},
        {{W - 1, H - 3}, c(k.cornerEdge)},
        {{W - 2, H - 1}, c(k.cornerNeighbour)},
        {{W - 2, H - 2}, c(k.cornerInner)},
        {{W - 3, H - 1}, c(k.cornerEdge)},
    };
    // Disabled and Pressed draw a flat face, so only flatFace points are checked for them. The
    // other states draw gradient rows, checked at rows 1, 2, H-3 and H-2, and side bands starting
    // at row 3.
    if (state == ccXPButton::Disabled || state == ccXPButton::Pressed) {
        px << Pixel{{1, 11}, c(k.flatFace)} << Pixel{{W - 2, 3}, c(k.flatFace)} << Pixel{{5, H - 2}, c(k.flatFace)};
    } else {
        px << Pixel{{37, 1}, c(k.row1)} << Pixel{{37, 2}, c(k.row2)} << Pixel{{W - 1 - 1, H - 3}, c(k.rowHm3)}
           << Pixel{{37, H - 3}, c(k.rowHm3)}
           << Pixel{{37, H - 2}, c(k.rowHm2)} // first gradient rows: side band and face
           << Pixel{{1, 3}, c(k.bandTop)} << Pixel{{W - 2, 3}, c(k.bandTop)} << Pixel{{4, 3}, c(xpbutton::FaceTop)};
    }
    return px;
}

void TestCcXPButton::statePixels_data()
{
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<Pixel>>("lastRows"); // last visible gradient row (H-4), side band and face

    // This face value at row 19 is the same in all three gradient states.
    const quint32 face19 = 0xEDECE7;
    QTest::newRow("normal") << Steps{activate()} << int(ccXPButton::Normal)
                            << QList<Pixel>{{{1, 19}, 0xEEEDE8}, {{10, 19}, face19}};
    QTest::newRow("focused (default)") << Steps{activate(), displayAsDefault(true)} << int(ccXPButton::Focused)
                                       << QList<Pixel>{{{1, 19}, 0x91B2E9}, {{10, 19}, face19}};
    QTest::newRow("hot") << Steps{activate(), move(In)} << int(ccXPButton::Hot)
                         << QList<Pixel>{{{1, 19}, 0xFCBB3C}, {{10, 19}, face19}};
    // Pressed has a flat face, so no last-row pixels are added.
    QTest::newRow("pressed") << Steps{activate(), move(In), press()} << int(ccXPButton::Pressed) << QList<Pixel>{};
}

void TestCcXPButton::statePixels()
{
    QFETCH(Steps, steps);
    QFETCH(int, state);
    QFETCH(QList<Pixel>, lastRows);
    Rig rig;
    rig.button->setCaption(QString()); // keep the face free of text
    for (const Step& s : steps)
        rig.run(s);
    // States are compared as int so that a failure prints both numbers.
    QCOMPARE(int(rig.button->state()), state);
    // What the window shows, not only what the control keeps.
    const QImage shown = rig.button->grab().toImage();
    QCOMPARE(shown.size(), QSize(75, 23));
    // One pixel of the stored image is compared with the grab, tying what the window shows to
    // image().
    QCOMPARE(shown.pixel(40, 8), rig.button->image().pixel(40, 8));
    // Every expected point must match, and the failure message prints both colours as six hex
    // digits.
    for (const Pixel& p : elementPixels(state) + lastRows)
        QVERIFY2((shown.pixel(p.at) & 0xFFFFFF) == p.rgb,
                 qPrintable(QStringLiteral("(%1,%2) is %3, want %4")
                                .arg(p.at.x())
                                .arg(p.at.y())
                                .arg(shown.pixel(p.at) & 0xFFFFFF, 6, 16, QLatin1Char('0'))
                                .arg(p.rgb, 6, 16, QLatin1Char('0'))));
    // The window is the rectangle less its four corner pixels.
    const QRegion mask = rig.button->mask();
    // Only two of the four cut-off corners, and three points inside, are sampled.
    QVERIFY(!mask.contains(QPoint(0, 0)) && !mask.contains(QPoint(74, 22)));
    QVERIFY(mask.contains(QPoint(1, 0)) && mask.contains(QPoint(0, 1)) && mask.contains(QPoint(37, 11)));
}

void TestCcXPButton::gradientRoundsTiesToEven()
{
    // 14 high: the face gradient spans 8 steps, and on row 7 green and blue fall on .5 exactly.
    Rig rig(QSize(40, 14));
    rig.button->setCaption(QString());
    rig.run(activate());
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Normal));
    // (10,7) lies on face row 7, away from the side band at x = 1.
    QCOMPARE(rig.button->image().pixel(10, 7) & 0xFFFFFF, 0xF4F4F0u);
}

void TestCcXPButton::disabledLook()
{
    Rig rig;
    // With antialiasing off, glyph pixels take exactly the caption colour, so the loops below can
    // count exact matches.
    QFont font = rig.button->Font();
    font.setStyleStrategy(QFont::NoAntialias);
    rig.button->setFont(font);
    rig.button->setCaption(QStringLiteral("&OK"));
    rig.run(activate());
    rig.run(move(In));
    rig.run(press()); // focused and pressed: the look that carries a focus rectangle
    // Disabling after the press must drop both the pressed look and the focus rectangle.
    rig.button->setEnabled(false);
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Disabled));
    const QImage img = rig.button->image();
    QCOMPARE(img.pixel(37, 0) & 0xFFFFFF, 0xC9C7BAu);
    QCOMPARE(img.pixel(1, 11) & 0xFFFFFF, 0xF5F4EAu);
    QCOMPARE(img.pixel(3, 3) & 0xFFFFFF, 0xF5F4EAu); // where the focus dots would start
    QCOMPARE(img.pixel(71, 19) & 0xFFFFFF, 0xF5F4EAu);
    // Counts over the inner area, x 3..71 and y 3..19. The caption must appear in the grey colour
    // and nowhere in black, so it is not drawn in the fore colour (0, black) that ReadProperties
    // gives.
    int grey = 0, black = 0;
    for (int y = 3; y < 20; ++y)
        for (int x = 3; x < 72; ++x) {
            const QRgb p = img.pixel(x, y) & 0xFFFFFF;
            grey += p == 0xA1A192;
            black += p == 0;
        }
    QVERIFY(grey > 10);
    QCOMPARE(black, 0);
    // The disabled frame, corners and flat face must also match the table.
    for (const Pixel& p : elementPixels(ccXPButton::Disabled))
        QCOMPARE(img.pixel(p.at) & 0xFFFFFF, p.rgb);
}

void TestCcXPButton::captionColour_data()
{
    // ForeColor is a 32-bit value. A plain value is BGR, so 0x000000FF means red. With the top bit
    // set, as in 0x80000012 and 0x8000000D, it selects a palette role instead.
    QTest::addColumn<quint32>("foreColor");
    QTest::addColumn<QColor>("expected");
    QTest::newRow("black") << 0u << QColor(Qt::black);
    QTest::newRow("bgr order") << 0x000000FFu << QColor(0xFF, 0, 0);
    QTest::newRow("button text") << 0x80000012u << QPalette().color(QPalette::ButtonText);
    QTest::newRow("highlight") << 0x8000000Du << QPalette().color(QPalette::Highlight);
}

void TestCcXPButton::captionColour()
{
    QFETCH(quint32, foreColor);
    QFETCH(QColor, expected);
    Rig rig;
    QFont font = rig.button->Font();
    font.setStyleStrategy(QFont::NoAntialias);
    rig.button->setFont(font);
    rig.button->setCaption(QStringLiteral("&Go"));
    // The spy starts after setCaption, so it sees only the fore-colour write.
    QSignalSpy changed(rig.button, &ccXPButton::PropertyChanged);
    rig.button->setForeColor(foreColor);
    QCOMPARE(changed.size(), 1);
    // The getter returns the stored value, not the resolved colour.
    QCOMPARE(rig.button->ForeColor(), foreColor);
    int hits = 0;
    const QImage img = rig.button->image();
    for (int y = 3; y < 20; ++y)
        for (int x = 3; x < 72; ++x)
            hits += (img.pixel(x, y) & 0xFFFFFF) == (expected.rgb() & 0xFFFFFF);
    // More than ten caption pixels in the expected colour show the caption was drawn with it.
    QVERIFY(hits > 10);
}

void TestCcXPButton::sixPixelButton()
{
    // The control itself never gets this small (100 twips round to 7 pixels), so the drawing is
    // checked on its own.
    QImage img(40, 6, QImage::Format_RGB32);
    // Draws straight into a 40 x 6 image with magenta as the back colour, so anything outside the
    // rounded outline shows magenta.
    xpbutton::paintBody(img, ccXPButton::Normal, Qt::magenta);
    QFont font;
    font.setStyleStrategy(QFont::NoAntialias);
    xpbutton::paintCaption(img, QStringLiteral("&OK"), font, Qt::red);
    // Indexed directly with the enum. Alpha is not masked here because both the RGB32 pixels and
    // QColor::rgb() carry an opaque alpha.
    const auto& k = xpbutton::StateTable[ccXPButton::Normal];
    auto c = [](quint32 bgr) { return xpbutton::colorFromBgr(bgr).rgb(); };
    QCOMPARE(img.pixel(3, 0), c(k.frame));
    QCOMPARE(img.pixel(36, 5), c(k.frame));
    QCOMPARE(img.pixel(0, 1), c(k.cornerNeighbour));
    QCOMPARE(img.pixel(0, 3), c(k.cornerEdge)); // edge pixel at H-3 meets the top corner's
    QCOMPARE(img.pixel(1, 4), c(k.cornerInner));
    QCOMPARE(img.pixel(38, 1), c(k.cornerInner));
    QCOMPARE(img.pixel(37, 5), c(k.cornerEdge));
    // Any red pixel at all shows the caption was drawn even at this height.
    int red = 0;
    for (int y = 0; y < 6; ++y)
        for (int x = 0; x < 40; ++x)
            red += img.pixel(x, y) == QColor(Qt::red).rgb();
    QVERIFY(red > 0);
    QCOMPARE(img.pixel(0, 0), QColor(Qt::magenta).rgb()); // the cut-off corner keeps the back colour

    // A gradient with no height draws nothing.
    QImage flat(10, 10, QImage::Format_RGB32);
    flat.fill(Qt::white);
    xpbutton::paintGradient(flat, 0, 3, 10, 3, 0x0000FF, 0xFF0000);
    QCOMPARE(flat.pixel(5, 3), QColor(Qt::white).rgb());
}

void TestCcXPButton::behaviour_data()
{
    using S = ccXPButton::State;
    QTest::addColumn<Steps>("steps");
    QTest::addColumn<QList<int>>("states"); // after each step
    QTest::addColumn<QStringList>("events");

    // Activation leaves Normal, moving In turns Hot and emits Move, the press gives Pressed, and a
    // release over the button clicks and returns to Hot.
    QTest::newRow("click") << Steps{activate(), move(In), press(), release()}
                           << QList<int>{S::Normal, S::Hot, S::Pressed, S::Hot}
                           << QStringList{"Activate1", "Move", "Click"};
    // Moving out while pressed shows Focused, since the press gave the focus, and moving back
    // shows Pressed again. Every move still emits Move, and a release outside gives no Click.
    QTest::newRow("drag out and back, release outside")
        << Steps{activate(), move(In), press(), move(Out), move(In), move(Out), release(Out)}
        << QList<int>{S::Normal, S::Hot, S::Pressed, S::Focused, S::Pressed, S::Focused, S::Focused}
        << QStringList{"Activate1", "Move", "Move", "Move", "Move"};
    // While Space holds the press, moves neither change the look nor emit Move. The Click comes on
    // key up even with the pointer outside, leaving Focused.
    QTest::newRow("space held ignores the mouse, clicks outside")
        << Steps{activate(), keyDown(Qt::Key_Space), move(In), move(Out), keyUp(Qt::Key_Space)}
        << QList<int>{S::Normal, S::Pressed, S::Pressed, S::Pressed, S::Focused} << QStringList{"Activate1", "Click"};
    QTest::newRow("space released over the button")
        << Steps{activate(), move(In), keyDown(Qt::Key_Space), keyUp(Qt::Key_Space)}
        << QList<int>{S::Normal, S::Hot, S::Pressed, S::Hot} << QStringList{"Activate1", "Move", "Click"};
    // Space during a mouse press adds no second Click; only the mouse release clicks.
    QTest::newRow("space while the mouse holds the press")
        << Steps{activate(), move(In), press(), keyDown(Qt::Key_Space), keyUp(Qt::Key_Space), release()}
        << QList<int>{S::Normal, S::Hot, S::Pressed, S::Pressed, S::Pressed, S::Hot}
        << QStringList{"Activate1", "Move", "Click"};
    // Return clicks on key down and never shows Pressed.
    QTest::newRow("enter clicks on key down, no pressed look")
        << Steps{activate(), keyDown(Qt::Key_Return), keyUp(Qt::Key_Return)}
        << QList<int>{S::Normal, S::Normal, S::Normal} << QStringList{"Activate1", "Click"};
    // The double click presses again and emits DblClick, and its release adds no second Click.
    QTest::newRow("double click") << Steps{activate(), move(In), press(), release(), dblClick(), release()}
                                  << QList<int>{S::Normal, S::Hot, S::Pressed, S::Hot, S::Pressed, S::Hot}
                                  << QStringList{"Activate1", "Move", "Click", "DblClick"};
    // Deactivation during a press returns to Normal, and the later release neither clicks nor
    // brings back Hot.
    QTest::newRow("deactivation cancels a press") << Steps{activate(), move(In), press(), deactivate(), release()}
                                                  << QList<int>{S::Normal, S::Hot, S::Pressed, S::Normal, S::Normal}
                                                  << QStringList{"Activate1", "Move", "Activate0"};
    QTest::newRow("deactivation cancels space")
        << Steps{activate(), keyDown(Qt::Key_Space), deactivate(), keyUp(Qt::Key_Space)}
        << QList<int>{S::Normal, S::Pressed, S::Normal, S::Focused} << QStringList{"Activate1", "Activate0"};
    // Focus survives deactivation unseen: the button shows Normal while inactive and Focused again
    // on reactivation.
    QTest::newRow("reactivation shows focus") << Steps{activate(), focusIn(), deactivate(), activate()}
                                              << QList<int>{S::Normal, S::Focused, S::Normal, S::Focused}
                                              << QStringList{"Activate1", "Activate0", "Activate1"};
    // Without activation the move changes nothing, the press still shows Pressed, and the release
    // neither clicks nor leaves that state.
    QTest::newRow("inactive host: no hover, no click")
        << Steps{move(In), press(), release()} << QList<int>{S::Normal, S::Pressed, S::Pressed} << QStringList{};
    QTest::newRow("leave without focus") << Steps{activate(), move(In), leave()}
                                         << QList<int>{S::Normal, S::Hot, S::Normal}
                                         << QStringList{"Activate1", "Move"};
    QTest::newRow("leave with focus") << Steps{activate(), move(In), press(), release(), leave()}
                                      << QList<int>{S::Normal, S::Hot, S::Pressed, S::Hot, S::Focused}
                                      << QStringList{"Activate1", "Move", "Click"};
    // A Leave with no earlier hover keeps the Focused look.
    QTest::newRow("leave that was never asked for")
        << Steps{activate(), focusIn(), leave()} << QList<int>{S::Normal, S::Focused, S::Focused}
        << QStringList{"Activate1"};
    // Display-as-default looks Focused without real focus. Hovering overrides it, leaving returns
    // to it, and clearing the flag returns to Normal.
    QTest::newRow("default button") << Steps{activate(), displayAsDefault(true), move(In), leave(),
                                             displayAsDefault(false)}
                                    << QList<int>{S::Normal, S::Focused, S::Hot, S::Focused, S::Normal}
                                    << QStringList{"Activate1", "Move"};
    // Key 2 marks a right-button press, which behaviour() sends itself because run always uses the
    // left button.
    QTest::newRow("right button neither presses nor double-clicks")
        << Steps{activate(), move(In), {Act::Press, In, 2}} << QList<int>{S::Normal, S::Hot, S::Hot}
        << QStringList{"Activate1", "Move"};
}

void TestCcXPButton::behaviour()
{
    QFETCH(Steps, steps);
    QFETCH(QList<int>, states);
    QFETCH(QStringList, events);
    // One expected state per step. Checking after each step makes a failure name the first step
    // that went wrong.
    QCOMPARE(steps.size(), states.size());
    Rig rig;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        Step s = steps[i];
        if (s.act == Act::Press && s.key == 2)
            rig.mouse(QEvent::MouseButtonPress, s.pos, Qt::RightButton);
        else
            rig.run(s);
        QVERIFY2(int(rig.button->state()) == states[i],
                 qPrintable(
                     QStringLiteral("step %1: state %2, want %3").arg(i).arg(int(rig.button->state())).arg(states[i])));
    }
    // Events are compared once, in order, after all steps.
    QCOMPARE(rig.events, events);
}

void TestCcXPButton::accessKeyFromCaption_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("key");
    // The expected key is lowercase whatever the caption's case.
    QTest::newRow("ampersand and letter") << "&O"
                                          << "o";
    QTest::newRow("inside a word") << "Save &As"
                                   << "a";
    // A doubled ampersand is a literal ampersand, so "&&O" has no key, while "&&&O" takes O from
    // the third ampersand.
    QTest::newRow("doubled ampersand before a letter") << "&&O"
                                                       << "";
    QTest::newRow("doubled, then a single one") << "&&&O"
                                                << "o";
    QTest::newRow("doubled in the middle") << "R&&D &Log"
                                           << "l";
    // An ampersand with nothing after it gives no key. A null QChar is compared as an empty
    // string.
    QTest::newRow("ampersand last") << "OK&"
                                    << "";
    QTest::newRow("only an ampersand") << "&"
                                       << "";
    QTest::newRow("empty") << ""
                           << "";
    QTest::newRow("no ampersand") << "OK"
                                  << "";
    // Digits serve as keys just as letters do.
    QTest::newRow("digit") << "&1 Play"
                           << "1";
}

void TestCcXPButton::accessKeyFromCaption()
{
    QFETCH(QString, caption);
    QFETCH(QString, key);
    const QChar k = ccXPButton::accessKeyFrom(caption);
    QCOMPARE(k.isNull() ? QString() : QString(k), key);
}

void TestCcXPButton::altKeyClicks()
{
    Rig rig;
    auto* other = new ccXPButton(&rig.host);
    other->setGeometry(100, 10, 75, 23);
    other->ReadProperties(PropertyBag());
    other->setCaption(QStringLiteral("&&Cancel")); // no access key
    other->show();
    // "&&&Next" gives the key n, as in the accessKeyFromCaption rows.
    rig.button->setCaption(QStringLiteral("&&&Next"));
    // Alt shortcuts are checked in a really active window, so the test waits for activation.
    rig.host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.host));
    // Clears the FormActivate entries so that only the shortcut's Click is compared.
    rig.events.clear();
    QSignalSpy otherClicks(other, &ccXPButton::Click);

    // Sent to the host, not the button, so the key has to reach the button from its window.
    QTest::keyClick(&rig.host, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(rig.events, QStringList{"Click"});
    QVERIFY(rig.button->hasFocus()); // the key also brings the focus, as a click would

    // Alt+C must not trigger other, because "&&Cancel" has no access key.
    QTest::keyClick(&rig.host, Qt::Key_C, Qt::AltModifier);
    QCOMPARE(otherClicks.size(), 0);

    // A disabled button ignores its key.
    rig.button->setEnabled(false);
    rig.events.clear();
    QTest::keyClick(&rig.host, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(rig.events, QStringList{});

    // The key follows the caption.
    rig.button->setEnabled(true);
    rig.button->setCaption(QStringLiteral("&Back"));
    // The old key n no longer clicks; only the new key b does.
    QTest::keyClick(&rig.host, Qt::Key_N, Qt::AltModifier);
    QCOMPARE(rig.events, QStringList{});
    QTest::keyClick(&rig.host, Qt::Key_B, Qt::AltModifier);
    QCOMPARE(rig.events, QStringList{"Click"});
}

void TestCcXPButton::accessKeyEndsSpacePress()
{
    Rig rig;
    rig.button->setCaption(QStringLiteral("&Go"));
    rig.host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.host));
    // Gives the button real focus, so Space presses it and the Alt shortcut then reaches it
    // mid-press.
    rig.button->setFocus();
    rig.events.clear();
    rig.run(keyDown(Qt::Key_Space));
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Pressed));
    // The access key cancels the Space press and leaves Focused.
    QTest::keyClick(&rig.host, Qt::Key_G, Qt::AltModifier);
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Focused));
    rig.run(keyUp(Qt::Key_Space)); // the press was cancelled: no click on release
    QCOMPARE(rig.events, QStringList{});
}

void TestCcXPButton::minimumSize_data()
{
    QTest::addColumn<QSize>("requested");
    QTest::addColumn<QSize>("result");
    // Each side is raised to at least 7 pixels. The row names use 15 twips per pixel, so 6 pixels
    // are 90 twips and 7 are 105.
    QTest::newRow("both too small") << QSize(3, 3) << QSize(7, 7);
    QTest::newRow("6 pixels = 90 twips") << QSize(75, 6) << QSize(75, 7);
    QTest::newRow("narrow") << QSize(1, 40) << QSize(7, 40);
    QTest::newRow("7 pixels is enough") << QSize(7, 7) << QSize(7, 7);
    QTest::newRow("ordinary") << QSize(75, 23) << QSize(75, 23);
}

void TestCcXPButton::minimumSize()
{
    QFETCH(QSize, requested);
    QFETCH(QSize, result);
    Rig rig;
    rig.run(activate());
    // (3,3) is inside the button, so the move turns it Hot before the resize.
    rig.run(move(QPoint(3, 3)));
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Hot));
    // The requested size is clamped, and the button reports the clamped size.
    rig.button->resize(requested);
    QCOMPARE(rig.button->size(), result);
    // Drawn once at the enlarged size, in the look it had.
    QCOMPARE(rig.button->image().size(), result);
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Hot));
    const auto& k = xpbutton::StateTable[ccXPButton::Hot];
    // The top-left neighbour and bottom-right edge pixels come from the Hot row, so the redraw
    // kept the look. The bottom-right edge is at (W-3, H-1), as in elementPixels.
    QCOMPARE(rig.button->image().pixel(1, 0), xpbutton::colorFromBgr(k.cornerNeighbour).rgb());
    QCOMPARE(rig.button->image().pixel(result.width() - 3, result.height() - 1),
             xpbutton::colorFromBgr(k.cornerEdge).rgb());
    // The control keeps working: the lock is not left behind.
    rig.button->setForeColor(0xFF);
    // After a further property write, a second resize must still redraw at the new size.
    rig.button->resize(40, 30);
    QCOMPARE(rig.button->image().size(), QSize(40, 30));
}

void TestCcXPButton::fontChangesRedraw()
{
    Rig rig;
    QSignalSpy changed(rig.button, &ccXPButton::PropertyChanged);
    const QImage before = rig.button->image();
    QFont big = rig.button->Font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    // Emits one PropertyChanged named Font, and the image must differ from the drawing with the
    // default font.
    rig.button->setFont(big);
    QCOMPARE(changed.size(), 1);
    QCOMPARE(changed[0][0].toString(), QStringLiteral("Font"));
    QVERIFY(rig.button->image() != before);

    // A change of the font from outside the property (the plain widget call) redraws too.
    const QImage bold = rig.button->image();
    // Calls QWidget::setFont rather than the control's own setFont, so the change arrives as a
    // plain widget font change, which must also signal and redraw.
    static_cast<QWidget*>(rig.button)->setFont(QFont(big.family(), 6));
    QCOMPARE(changed.size(), 2);
    QVERIFY(rig.button->image() != bold);

    // Writing the same font still counts as a write.
    rig.button->setFont(rig.button->Font());
    QCOMPARE(changed.size(), 3);
}

void TestCcXPButton::newInstanceCaption_data()
{
    QTest::addColumn<QStringList>("others");
    QTest::addColumn<QString>("caption");
    // InitProperties picks the first of &OK, &Cancel and &Apply that no other ccXPButton in the
    // same window uses as its whole caption, and otherwise falls back to the object name.
    QTest::newRow("first") << QStringList{} << "&OK";
    QTest::newRow("after OK") << QStringList{"&OK"} << "&Cancel";
    QTest::newRow("after OK and Cancel") << QStringList{"&Cancel", "&OK"} << "&Apply";
    // All three are taken, so the caption becomes the object name set below.
    QTest::newRow("all three taken") << QStringList{"&OK", "&Apply", "&Cancel"} << "cmdNew";
    QTest::newRow("only Cancel") << QStringList{"&Cancel"} << "&OK";
    // "&OK now" and "OK" both differ from "&OK", so &OK is still free.
    QTest::newRow("whole captions only") << QStringList{"&OK now", "OK"} << "&OK";
}

void TestCcXPButton::newInstanceCaption()
{
    QFETCH(QStringList, others);
    QFETCH(QString, caption);
    QWidget host;
    auto* panel = new QWidget(&host); // buttons anywhere on the same window count
    for (const QString& c : others) {
        auto* b = new ccXPButton(panel);
        b->ReadProperties(PropertyBag());
        b->setCaption(c);
    }
    // A button in a separate top-level window does not see the host's buttons, so it gets &OK.
    QWidget elsewhere;
    auto* foreign = new ccXPButton(&elsewhere);
    foreign->InitProperties();
    QCOMPARE(foreign->Caption(), QStringLiteral("&OK"));

    auto* b = new ccXPButton(&host);
    // The name is set before InitProperties because the fallback caption reads it.
    b->setObjectName(QStringLiteral("cmdNew"));
    b->InitProperties();
    QCOMPARE(b->Caption(), caption);
    // InitProperties gives the same defaults as an empty bag: ForeColor 0, enabled, focus
    // rectangle on, Normal, and an image already drawn.
    QCOMPARE(b->ForeColor(), 0u);
    QVERIFY(b->Enabled());
    QVERIFY(b->FocusRect());
    QCOMPARE(int(b->state()), int(ccXPButton::Normal));
    QVERIFY(!b->image().isNull());
}

void TestCcXPButton::newInstanceAnswersMouse()
{
    // Created without saved data, the button must still hear its window's activation.
    QWidget host;
    host.resize(200, 100);
    auto* b = new ccXPButton(&host);
    b->setGeometry(10, 10, 75, 23);
    b->InitProperties();
    host.show();
    QSignalSpy clicks(b, &ccXPButton::Click);
    QEvent activation(QEvent::WindowActivate);
    // Activation and the move are sent synchronously, so the click that follows counts only if the
    // button tracked both.
    QApplication::sendEvent(&host, &activation);
    QMouseEvent moveIn(QEvent::MouseMove, QPointF(In), QPointF(b->mapToGlobal(In)), Qt::NoButton, Qt::NoButton,
                       Qt::NoModifier);
    QApplication::sendEvent(b, &moveIn);
    // Sends a press and a release at In.
    QTest::mouseClick(b, Qt::LeftButton, Qt::NoModifier, In);
    QCOMPARE(clicks.size(), 1);
}

void TestCcXPButton::savedDataOrderAndDefaults()
{
    QWidget host;
    auto* b = new ccXPButton(&host);
    QSignalSpy changed(b, &ccXPButton::PropertyChanged);
    // The spy is connected before reading, so it records each property set during the read.
    b->ReadProperties(PropertyBag());
    QStringList order;
    for (const auto& args : changed)
        order << args[0].toString();
    // The inner parentheses keep the braced list as one macro argument.
    QCOMPARE(order, (QStringList{"Caption", "ForeColor", "Font", "FocusRect", "Enabled"}));
    QCOMPARE(b->Caption(), QStringLiteral("&OK"));
    QCOMPARE(b->ForeColor(), 0u);
    QVERIFY(b->FocusRect() && b->Enabled());

    PropertyBag defaults;
    b->WriteProperties(defaults);
    QCOMPARE(defaults.keys(), QStringList{"Font"}); // the font is always stored, the rest only if changed

    QFont font(QStringLiteral("DejaVu Serif"), 13);
    PropertyBag saved;
    // Names written in other letter cases must still be read, so property names are matched
    // without regard to case.
    saved.WriteProperty(QStringLiteral("caption"), QStringLiteral("&Play"));
    saved.WriteProperty(QStringLiteral("FORECOLOR"), 0x80000012u);
    saved.WriteProperty(QStringLiteral("Font"), font);
    saved.WriteProperty(QStringLiteral("FocusRect"), false);
    saved.WriteProperty(QStringLiteral("Enabled"), false);
    auto* c = new ccXPButton(&host);
    c->ReadProperties(saved);
    QCOMPARE(c->Caption(), QStringLiteral("&Play"));
    // The access key is derived from the loaded caption.
    QCOMPARE(c->accessKey(), QLatin1Char('p'));
    QCOMPARE(c->ForeColor(), 0x80000012u);
    QCOMPARE(c->Font().pointSize(), 13);
    QVERIFY(!c->FocusRect());
    // Enabled false reaches the widget itself too, which gives the Disabled state.
    QVERIFY(!c->Enabled() && !c->isEnabled());
    QCOMPARE(int(c->state()), int(ccXPButton::Disabled));

    PropertyBag again;
    c->WriteProperties(again);
    // All five properties differ from their defaults, so all five are written.
    QCOMPARE(again.size(), 5);
    QCOMPARE(again.ReadProperty(QStringLiteral("Caption")).toString(), QStringLiteral("&Play"));
    QCOMPARE(again.ReadProperty(QStringLiteral("ForeColor")).toUInt(), 0x80000012u);
    QCOMPARE(again.ReadProperty(QStringLiteral("Font")).value<QFont>(), c->Font());
    // A default of true makes the check depend on the stored false rather than on a missing entry.
    QCOMPARE(again.ReadProperty(QStringLiteral("Enabled"), true).toBool(), false);
    QCOMPARE(again.ReadProperty(QStringLiteral("FocusRect"), true).toBool(), false);
}

void TestCcXPButton::snapMouseToCentre()
{
    Rig rig;
    // Moves the host so the button's global origin has an odd x and an even y, as checked below.
    rig.host.move(101, 100);
    // Processes pending events so the move takes effect before mapToGlobal.
    QTest::qWait(0);
    const QPoint origin = rig.button->mapToGlobal(QPoint(0, 0));
    QVERIFY(origin.x() % 2 == 1 && origin.y() % 2 == 0);
    // The centre lies 37.5 and 11.5 pixels from the origin, rounded half to even in global
    // coordinates. For an origin of (111,110), 148.5 rounds to 148 (origin + 37) and 121.5 rounds
    // to 122 (origin + 12).
    rig.button->SnapMouseTo();
    // 75 x 23: half a pixel either way, rounded to the even neighbour.
    QCOMPARE(QCursor::pos(), origin + QPoint(37, 12));
    // The control reports a nonzero window handle.
    QVERIFY(rig.button->hWnd() != 0);
}

void TestCcXPButton::hooksFollowRealWindows()
{
    Rig rig;
    auto* next = new ccXPButton(&rig.host);
    next->setGeometry(100, 10, 75, 23);
    next->ReadProperties(PropertyBag());
    next->show();
    // A second top-level window to take the activation away and give it back.
    QWidget other;
    other.resize(50, 50);
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QSignalSpy activations(rig.button, &ccXPButton::FormActivate);

    rig.host.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&rig.host));
    // Activation through the window system arrives asynchronously, hence QTRY. The last
    // FormActivate must carry 1.
    QTRY_VERIFY(!activations.isEmpty());
    QCOMPARE(activations.last()[0].toInt(), 1);
    rig.button->setFocus();
    // With the host active, focus shows as Focused.
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Focused));

    // Arrow keys move the focus between controls.
    QTest::keyClick(rig.button, Qt::Key_Right);
    // The right arrow moved the focus to next, and the button that lost it returned to Normal.
    QVERIFY(next->hasFocus());
    QCOMPARE(int(next->state()), int(ccXPButton::Focused));
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Normal));
    // Up moves the focus back to the first button.
    QTest::keyClick(next, Qt::Key_Up);
    QVERIFY(rig.button->hasFocus());

    // Another window taking the activation: Normal look, FormActivate 0.
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QTRY_COMPARE(activations.last()[0].toInt(), 0);
    // Losing activation to another window shows Normal, though the focus was on this button.
    QCOMPARE(int(rig.button->state()), int(ccXPButton::Normal));
}

void TestCcXPButton::subWindowActivation()
{
    QMdiArea area;
    area.resize(400, 300);
    // form has no parent until addSubWindow adopts it into the sub-window.
    auto* form = new QWidget;
    auto* b = new ccXPButton(form);
    b->setGeometry(10, 10, 75, 23);
    QMdiSubWindow* sub = area.addSubWindow(form);
    // Properties are read after the form is placed in the sub-window.
    b->ReadProperties(PropertyBag());
    QSignalSpy activations(b, &ccXPButton::FormActivate);
    auto* second = area.addSubWindow(new QWidget);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area));
    sub->show();
    second->show();
    area.setActiveSubWindow(sub);
    area.setActiveSubWindow(second);
    // Activating sub and then second gives at least two FormActivate signals, the last being 0 for
    // the form that lost activation. Reactivating sub must then report 1 at once.
    QVERIFY(activations.size() >= 2);
    QCOMPARE(activations.last()[0].toInt(), 0);
    area.setActiveSubWindow(sub);
    QCOMPARE(activations.last()[0].toInt(), 1);
}

// Creates the application object that the widgets need before running the tests.
QTEST_MAIN(TestCcXPButton)
#include "tst_ccxpbutton.moc"
