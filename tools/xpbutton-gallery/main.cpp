// Push buttons in each of their five looks, and a row of live ones that log their events.
//   xpbutton-gallery                 opens the window
//   xpbutton-gallery --grab FILE.png writes a picture of the window and exits
#include "ccXPButton.h"
#include "PropertyBag.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

ccXPButton* addButton(QWidget* parent, QGridLayout* grid, int row, int column, const QString& caption)
{
    auto* b = new ccXPButton(parent);
    // The empty bag is read before the caption and size are set, so those two later calls are the
    // last word on each button.
    b->ReadProperties(PropertyBag());
    b->setCaption(caption);
    // The size comes from the hint after the caption is in place, so it fits that caption; callers
    // may still override it, as the large row does.
    b->setFixedSize(b->sizeHint());
    grid->addWidget(b, row, column);
    return b;
}

void sendMouse(QWidget* w, QEvent::Type type, Qt::MouseButton button)
{
    // The event lands at the widget's centre in local coordinates, with the same point mapped to
    // the screen for the global position.
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // A move reports no held buttons, while a press reports the pressed button as held, e.g.
    // LeftButton for both arguments.
    QMouseEvent e(type, at, w->mapToGlobal(at), button, type == QEvent::MouseMove ? Qt::NoButton : button,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addHelpOption();
    QCommandLineOption grab(QStringLiteral("grab"), QStringLiteral("Write a picture of the window and exit."),
                            QStringLiteral("file"));
    parser.addOption(grab);
    parser.process(app);

    QWidget window;
    window.setWindowTitle(QStringLiteral("ccXPButton"));
    window.setAutoFillBackground(true);
    QPalette pal = window.palette();
    pal.setColor(QPalette::Window, QColor(0xEC, 0xE9, 0xD8));
    window.setPalette(pal);
    auto* grid = new QGridLayout(&window);

    const QStringList looks{QStringLiteral("Disabled"), QStringLiteral("Normal"), QStringLiteral("Focused"),
                            QStringLiteral("Hot"), QStringLiteral("Pressed")};
    QList<ccXPButton*> shown;
    // Each look gets one column, and each column pushes two buttons, small then large, so
    // shown[2k] and shown[2k+1] share look k.
    for (int i = 0; i < looks.size(); ++i) {
        grid->addWidget(new QLabel(looks[i]), 0, i, Qt::AlignHCenter);
        shown << addButton(&window, grid, 1, i, QStringLiteral("&OK"));
        auto* large = addButton(&window, grid, 2, i, QStringLiteral("Save && &Exit"));
        // This overrides the size hint fixed in addButton.
        large->setFixedSize(110, 34);
        shown << large;
    }

    grid->addWidget(new QLabel(QStringLiteral("Live (Alt+P, Alt+S, arrows, Space, Enter):")), 3, 0, 1, 5);
    auto* log = new QPlainTextEdit;
    log->setReadOnly(true);
    // Only the latest 200 lines stay in the log.
    log->setMaximumBlockCount(200);
    const QStringList liveCaptions{QStringLiteral("&Play"), QStringLiteral("&Stop"), QStringLiteral("R&&D")};
    QList<ccXPButton*> live;
    for (int i = 0; i < liveCaptions.size(); ++i) {
        ccXPButton* b = addButton(&window, grid, 4, i, liveCaptions[i]);
        live << b;
        // The caption is captured by value, so each lambda logs its own button's caption as
        // written, e.g. "R&&D: Click".
        const QString name = liveCaptions[i];
        QObject::connect(b, &ccXPButton::Click, log,
                         [log, name] { log->appendPlainText(name + QStringLiteral(": Click")); });
        QObject::connect(b, &ccXPButton::DblClick, log,
                         [log, name] { log->appendPlainText(name + QStringLiteral(": DblClick")); });
        QObject::connect(b, &ccXPButton::FormActivate, log, [log, name](qint32 state) {
            log->appendPlainText(name + QStringLiteral(": FormActivate %1").arg(state));
        });
    }
    // This button is kept out of live, so it has no log connections.
    auto* disabledLive = addButton(&window, grid, 4, 3, QStringLiteral("&Off"));
    disabledLive->setEnabled(false);
    grid->addWidget(log, 5, 0, 1, 5);

    window.show();

    // The static rows are put into their looks the way a user would: the host's activation, the
    // default-button ambient, a pointer over the button, a press.
    auto pose = [&] {
        // A WindowActivate event is sent by hand when the window is not active, so the buttons see
        // an active host even when the system has not activated it.
        if (!window.isActiveWindow()) {
            QEvent activation(QEvent::WindowActivate);
            QApplication::sendEvent(&window, &activation);
        }
        live.first()->setFocus(); // the keyboard starts on the live row, away from the posed looks
        for (int i = 0; i < shown.size(); ++i) {
            ccXPButton* b = shown[i];
            // Integer halving maps each pair back to its look: indices 4 and 5 give 2, the Focused
            // column. Normal (1) is left untouched.
            switch (i / 2) {
            case 0:
                b->setEnabled(false);
                break;
            case 2:
                b->setAmbientDisplayAsDefault(true);
                break;
            case 3:
                sendMouse(b, QEvent::MouseMove, Qt::NoButton);
                break;
            case 4:
                // The pointer enters before the press, as it would for a real click.
                sendMouse(b, QEvent::MouseMove, Qt::NoButton);
                sendMouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
                break;
            default:
                break;
            }
        }
    };

    if (parser.isSet(grab)) {
        const QString file = parser.value(grab);
        // Posing and grabbing wait 100 ms after show, and the exit code is 1 when the picture
        // cannot be saved.
        QTimer::singleShot(100, &window, [&] {
            pose();
            const bool ok = window.grab().save(file);
            app.exit(ok ? 0 : 1);
        });
    } else {
        QTimer::singleShot(100, &window, pose);
    }
    return app.exec();
}
