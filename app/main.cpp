#include "DesktopHostServices.h"
#include "DesktopNotifyArea.h"
#include "DisplayPlatform.h"
#include "FirstPaint.h"
#include "Form1.h"
#include "PreviousInstance.h"
#include "ProcessSetup.h"
#include "QuitSignals.h"
#include "RegisterWindows.h"
#include "RuntimeModules.h"
#include "Services.h"
#include "Timeouts.h"
#include "WindowRegistry.h"

#include <QApplication>

#include <chrono>
#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

int main(int argc, char** argv)
{
    // Started by ourselves to see whether the playback engine can start (see RuntimeModules.h).
    if (runtimemodules::isCheckRun(argc, argv))
        return runtimemodules::runCheck(argc, argv);
    processsetup::limitAllocatorArenas();
    displayplatform::preferX11InWaylandSession();
    if (const QString problem = processsetup::displayProblem(); !problem.isEmpty()) {
        std::fprintf(stderr, "lumivo: Lumivo网络电视无法启动：%s\n", problem.toLocal8Bit().constData());
        return 1;
    }
    processsetup::beforeApplication();
    quitsignals::block();
    // Started once the quit signals are blocked, so the thread never takes one.
    std::future<void> fontConfigRead = processsetup::readFontConfigAside();
    // The program takes no command line: only the program name reaches the toolkit.
    int qtArgc = argc > 0 ? 1 : 0;
    QApplication app(qtArgc, argv);
    displayplatform::forgetChoice();
    QApplication::setQuitOnLastWindowClosed(false);
    processsetup::afterApplication();
    quitsignals::listen(&app);

    PreviousInstance previousInstance;
    DesktopHostServices desktop(previousInstance);
    DesktopNotifyArea notifyArea;
    Services services{desktop, notifyArea, {}, {}};
    registerWindows();
    WindowRegistry::instance().setServices(&services);
    WindowRegistry::instance().setOnLastUnload([&previousInstance] {
        previousInstance.release();
        QMetaObject::invokeMethod(QCoreApplication::instance(), &QCoreApplication::quit, Qt::QueuedConnection);
    });

    // The engines come in once the window is on screen (the playback engine when something is to
    // be played); a click before then is kept and played.
    firstpaint::then(processsetup::setApplicationIcon);
    runtimemodules::loadAfterFirstPaint();
    fontConfigRead.wait();
    WindowRegistry::instance().show<Form1>();
    int rc = desktop.exitCode();
    if (!desktop.programEnding())
        rc = QApplication::exec();
    previousInstance.release();

    // Teardown may wait on the network or the playback engine (a name lookup that never answers
    // holds the engine's thread): the user asked to end, so it gets a bounded time.
    std::thread([rc] {
        std::this_thread::sleep_for(timeouts::ExitGrace);
        std::fputs("lumivo: teardown took too long, ending now\n", stderr);
        ::_exit(rc);
    }).detach();
    WindowRegistry::instance().unloadAll();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WindowRegistry::instance().setServices(nullptr);
    return rc;
}
