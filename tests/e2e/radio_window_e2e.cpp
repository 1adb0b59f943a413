// The radio window, and on request the main window beside it, with the real playback engine and
// web engine, for test_radio_window.py and test_desktop_players.py. The notification area is the
// recording double, so the test can play the shell's mouse messages on a display that has no tray.
// Commands arrive on stdin, one a line; answers go to stdout:
//   play URL        the radio's player opens URL
//   caption TEXT    the radio's station caption, as a station item sets it
//   tray MESSAGE    a mouse message over the radio's notification-area icon
//   tv              the main window loads beside the radio: "tv ready" once it is on screen
//   tvplay URL|TEXT the main window's player opens URL, with TEXT as the channel's caption
//   state           "state stage=N visible=0|1 icons=N position=SECONDS status=TEXT"
//   tvstate         "tvstate stage=N paused=0|1 volume=N"
//   quit            unload every window and end
// When the radio window is on screen: "ready zxh X Y", the screen point of the bar's 最小化 item.
#include "DisplayPlatform.h"
#include "Form1.h"
#include "Form5.h"
#include "MediaPlayer.h"
#include "MprisPlayer.h"
#include "ProcessSetup.h"
#include "RealPlayer.h"
#include "RecordingHost.h"
#include "RecordingNotifyArea.h"
#include "RegisterWindows.h"
#include "Services.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QMenuBar>
#include <QSocketNotifier>
#include <QTest>

#include <cstdio>

#include <unistd.h>

namespace {

void say(const QString& line)
{
    std::fputs(qPrintable(line + u'\n'), stdout);
    std::fflush(stdout);
}

} // namespace

int main(int argc, char** argv)
{
    // Started as the program starts: in a Wayland session, through Xwayland.
    displayplatform::preferX11InWaylandSession();
    processsetup::beforeApplication();
    QApplication app(argc, argv);
    displayplatform::forgetChoice();
    QApplication::setQuitOnLastWindowClosed(false);
    processsetup::afterApplication();

    RecordingHost host;
    RecordingNotifyArea tray;
    Services services{host, tray, {}, silentMpvEngines()};
    registerWindows();
    WindowRegistry::instance().setServices(&services);

    auto* form = qobject_cast<Form5*>(WindowRegistry::instance().show(QStringLiteral("Form5")));
    if (!form) {
        std::fputs("radio window did not load\n", stderr);
        return 1;
    }
    double position = 0;
    QObject::connect(form->WindowsMediaPlayer1->engine(), &PlaybackEngine::positionChanged,
                     [&position](double seconds, double) { position = seconds; });

    const auto run = [&](const QString& line) {
        const QString command = line.section(u' ', 0, 0);
        const QString argument = line.section(u' ', 1);
        if (command == u"play") {
            form->WindowsMediaPlayer1->setURL(argument);
        } else if (command == u"caption") {
            form->mediaKeys()->setCaption(argument);
        } else if (command == u"tv") {
            auto* tv = qobject_cast<Form1*>(WindowRegistry::instance().show(QStringLiteral("Form1")));
            if (tv && QTest::qWaitForWindowExposed(tv, 20000))
                say(QStringLiteral("tv ready"));
            else
                say(QStringLiteral("tv failed"));
        } else if (command == u"tvplay" || command == u"tvstate") {
            auto* tv = qobject_cast<Form1*>(WindowRegistry::instance().find(QStringLiteral("Form1")));
            if (!tv || !tv->mediaKeys()) {
                say(QStringLiteral("unknown tv"));
            } else if (command == u"tvplay") {
                tv->wmp1->setURL(argument.section(u'|', 0, 0));
                tv->mediaKeys()->setCaption(argument.section(u'|', 1));
            } else {
                say(QStringLiteral("tvstate stage=%1 paused=%2 volume=%3")
                        .arg(int(tv->wmp1->stage()))
                        .arg(tv->wmp1->session()->paused() ? 1 : 0)
                        .arg(tv->wmp1->volume()));
            }
        } else if (command == u"tray") {
            tray.mouse(argument.toUInt(), form);
        } else if (command == u"state") {
            // The status text last, and with its spaces kept: it runs to the end of the line.
            say(QStringLiteral("state stage=%1 visible=%2 icons=%3 position=%4 status=%5")
                    .arg(int(form->WindowsMediaPlayer1->stage()))
                    .arg(form->isVisible() ? 1 : 0)
                    .arg(tray.iconsOf(form))
                    .arg(position)
                    .arg(form->WindowsMediaPlayer1->statusText()));
        } else if (command == u"quit") {
            // Not quit(): that first asks every window to close, and the main window keeps its
            // close box for its own unload.
            QCoreApplication::exit(0);
        } else if (!command.isEmpty()) {
            say(QStringLiteral("unknown %1").arg(command));
        }
    };
    // Raw reads, so several lines arriving together are all seen.
    QByteArray pending;
    QSocketNotifier input(0, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&] {
        char chunk[4096];
        const ssize_t n = ::read(0, chunk, sizeof chunk);
        if (n <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        pending.append(chunk, n);
        qsizetype end;
        while ((end = pending.indexOf('\n')) >= 0) {
            const QString line = QString::fromUtf8(pending.left(end)).trimmed();
            pending.remove(0, end + 1);
            run(line);
        }
    });

    if (!QTest::qWaitForWindowExposed(form, 20000)) {
        std::fputs("radio window never exposed\n", stderr);
        return 1;
    }
    QMenuBar* bar = form->menuBar();
    const QPoint zxh = bar->mapToGlobal(bar->actionGeometry(form->builtMenus().action(QStringLiteral("zxh"))).center());
    say(QStringLiteral("ready zxh %1 %2").arg(zxh.x()).arg(zxh.y()));

    const int rc = QApplication::exec();
    WindowRegistry::instance().unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowRegistry::instance().setServices(nullptr);
    return rc;
}
