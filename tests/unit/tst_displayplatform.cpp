// Which display platform the player asks the toolkit for, session by session.
#include "DisplayPlatform.h"

#include <QTest>

// Table-driven test of displayplatform::choose: each row gives four inputs and the platform name
// expected back, where an empty name means no platform is asked for.
class TestDisplayPlatform : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void choose_data();
    void choose();
};

void TestDisplayPlatform::choose_data()
{
    // The four input columns follow the order of the brace list that choose() passes on, so they
    // must stay in step with it.
    QTest::addColumn<QString>("qpaPlatform");
    QTest::addColumn<QString>("waylandDisplay");
    QTest::addColumn<QString>("sessionType");
    QTest::addColumn<QString>("display");
    // The expected result: a platform name, or empty when the choice is left to the toolkit.
    QTest::addColumn<QString>("chosen");
    // A Wayland sign together with an X display gives xcb; the next three rows show that either
    // sign alone is enough.
    QTest::newRow("wayland session with XWayland") << ""
                                                   << "wayland-0"
                                                   << "wayland"
                                                   << ":0"
                                                   << "xcb";
    QTest::newRow("compositor without a session type") << ""
                                                       << "wayland-1"
                                                       << ""
                                                       << ":1"
                                                       << "xcb";
    QTest::newRow("session type only") << ""
                                       << ""
                                       << "wayland"
                                       << ":0"
                                       << "xcb";
    // The session type is matched without regard to case.
    QTest::newRow("session type in capitals") << ""
                                              << ""
                                              << "Wayland"
                                              << ":0"
                                              << "xcb";
    // Any non-blank value in the first column is the user's own choice, so nothing is chosen over
    // it, whatever it names.
    QTest::newRow("the user chose wayland") << "wayland"
                                            << "wayland-0"
                                            << "wayland"
                                            << ":0"
                                            << "";
    QTest::newRow("the user chose xcb") << "xcb"
                                        << "wayland-0"
                                        << "wayland"
                                        << ":0"
                                        << "";
    QTest::newRow("the user chose offscreen") << "offscreen"
                                              << "wayland-0"
                                              << "wayland"
                                              << ":0"
                                              << "";
    // A single space counts as no choice, so the Wayland signs still lead to xcb.
    QTest::newRow("an empty choice is none") << " "
                                             << "wayland-0"
                                             << "wayland"
                                             << ":0"
                                             << "xcb";
    // An X session or a plain X display gives empty: only a Wayland sign turns an X display into
    // an xcb choice.
    QTest::newRow("x11 session") << ""
                                 << ""
                                 << "x11"
                                 << ":0"
                                 << "";
    QTest::newRow("bare X server") << ""
                                   << ""
                                   << ""
                                   << ":0"
                                   << "";
    // With no X display there is nothing to fall back to, so nothing is chosen even under Wayland.
    QTest::newRow("wayland without an X server") << ""
                                                 << "wayland-0"
                                                 << "wayland"
                                                 << ""
                                                 << "";
    // With neither a Wayland sign nor an X display, nothing is chosen.
    QTest::newRow("console") << ""
                             << ""
                             << "tty"
                             << ""
                             << "";
}

void TestDisplayPlatform::choose()
{
    QFETCH(QString, qpaPlatform);
    QFETCH(QString, waylandDisplay);
    QFETCH(QString, sessionType);
    QFETCH(QString, display);
    QFETCH(QString, chosen);
    // The struct is brace-initialised in column order, and QCOMPARE prints both strings when they
    // differ.
    QCOMPARE(displayplatform::choose({qpaPlatform, waylandDisplay, sessionType, display}), chosen);
}

QTEST_MAIN(TestDisplayPlatform)
#include "tst_displayplatform.moc"
