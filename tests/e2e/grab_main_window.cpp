// Shows the main window with the real engines in one view state and writes a screenshot of the
// whole screen, so the skin can be looked at: grab_main_window OUT.png [normal|list-hidden|
// compact|fullscreen]. Links and message boxes are recorded, never opened.
#include "Bd.h"
#include "Form1.h"
#include "Module1.h"
#include "ProcessSetup.h"
#include "RecordingHost.h"
#include "RecordingNotifyArea.h"
#include "RegisterWindows.h"
#include "Services.h"
#include "SkinLabel.h"
#include "TreeView.h"
#include "WindowRegistry.h"

#include <QApplication>
#include <QPixmap>
#include <QScreen>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fputs("usage: lumivo-grab-main OUT.png [normal|list-hidden|compact|fullscreen]\n", stderr);
        return 2;
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString view = argc > 2 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral("normal");
    processsetup::beforeApplication();
    // Qt is given only the program name, so the output path and the view word never reach Qt's own
    // option parsing.
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    processsetup::afterApplication();

    RecordingHost host;
    RecordingNotifyArea tray;
    Services services{host, tray, {}, {}};
    registerWindows();
    WindowRegistry::instance().setServices(&services);
    auto* f = WindowRegistry::instance().show<Form1>();
    // Without the main window there is nothing to grab, so the run ends with 1.
    if (!f)
        return 1;
    // The states as the view switches leave them.
    if (view == QLatin1String("list-hidden")) {
        f->TreeView1->hide();
        f->Bd4->hide();
        f->ImageA->hide();
        f->ImageB->show();
        // Bd5 moves to the left edge and keeps its vertical position; Form_Resize then lays out
        // what is still shown.
        f->Bd5->move(0, f->Bd5->y());
        f->Form_Resize();
    } else if (view == QLatin1String("compact")) {
        for (QWidget* w : {static_cast<QWidget*>(f->Bd1), static_cast<QWidget*>(f->Bd4), static_cast<QWidget*>(f->Bd6),
                           static_cast<QWidget*>(f->Mnu), static_cast<QWidget*>(f->TreeView1),
                           static_cast<QWidget*>(f->ImageA), static_cast<QWidget*>(f->ImageB)})
            w->hide();
        f->Bd10->show();
        f->Form_Resize();
    } else if (view == QLatin1String("fullscreen")) {
        // Enters full screen through the same call the program uses; the timer below leaves it
        // again before exit.
        Module1::ToggleFullScreen(f, f->Tr, f->Rc, f->Br);
    }
    // The 2.5 s wait lets the window appear and settle before the grab; the lambda runs once,
    // inside the event loop.
    QTimer::singleShot(2500, &app, [&] {
        // Window id 0 grabs the whole screen the form is on, not just the form.
        const bool ok = f->screen()->grabWindow(0).save(out);
        std::printf("%s %s\n", ok ? "wrote" : "failed", qPrintable(out));
        std::fflush(stdout);
        // Full screen is left before exit, so the state Module1 keeps is back to normal when the
        // windows unload.
        if (Module1::fullScreenState().fullScreen)
            Module1::ToggleFullScreen(f, f->Tr, f->Rc, f->Br);
        QApplication::exit(ok ? 0 : 1);
    });
    const int rc = QApplication::exec();
    // Windows unload and their deferred deletions are delivered while the services still exist;
    // only then are the services cleared.
    WindowRegistry::instance().unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowRegistry::instance().setServices(nullptr);
    return rc;
}
