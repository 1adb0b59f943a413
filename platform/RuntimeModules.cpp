#include "RuntimeModules.h"

#include "modules/ModuleEntries.h"

#include "FirstPaint.h"
#include "PlaybackEngine.h"
#include "Timeouts.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QProcess>
#include <QTimer>
#include <QWidget>

#include <array>
#include <cstdio>
#include <exception>
#include <future>
#include <vector>

namespace runtimemodules {
namespace {

constexpr char CheckArgument[] = "--lumivo-check-playback-module";

struct Waiter
{
    QPointer<QObject> context;
    std::function<void()> call;
};

struct Loaded
{
    void* entry = nullptr;
    QString error;
    QLibrary* library = nullptr; // kept: a module is never unloaded
};

struct State
{
    bool attempted = false;
    void* entry = nullptr;
    QString error;
    std::vector<Waiter> waiters;
    std::future<Loaded> pending; // a load under way on a worker thread
    QLibrary* library = nullptr; // held for the life of the process, so it is never a leak
};

std::array<State, 2>& states()
{
    static std::array<State, 2> all;
    return all;
}

State& state(Module module) { return states()[size_t(module)]; }

const char* entryName(Module module) { return module == Module::Playback ? LUMIVO_PLAYBACK_ENTRY : LUMIVO_WEB_ENTRY; }

// Touches no shared state: it may run on a worker thread.
Loaded tryLoad(Module module, const QString& exeDir)
{
    Loaded loaded;
    QStringList tried;
    for (const QString& folder : folders(exeDir)) {
        const QString path = QDir::cleanPath(folder + u'/' + fileName(module));
        if (!QFileInfo::exists(path)) {
            tried << path + QStringLiteral(" (missing)");
            continue;
        }
        // Never unloaded: its objects live until the process ends, and the state holds it.
        auto* library = new QLibrary(path);
        if (!library->load()) {
            tried << library->errorString();
            delete library;
            break; // a module that is there but broken is not replaced by another copy
        }
        loaded.library = library;
        if (void* entry = reinterpret_cast<void*>(library->resolve(entryName(module)))) {
            loaded.entry = entry;
            return loaded;
        }
        tried << library->errorString();
        break;
    }
    loaded.error = QStringLiteral("cannot load %1: %2").arg(fileName(module), tried.join(QStringLiteral("; ")));
    return loaded;
}

void load(Module module)
{
    State& s = state(module);
    if (s.attempted)
        return;
    s.attempted = true;
    const Loaded loaded = s.pending.valid() ? s.pending.get() : tryLoad(module, QCoreApplication::applicationDirPath());
    s.entry = loaded.entry;
    s.error = loaded.error;
    s.library = loaded.library;
}

void notify(Module module)
{
    std::vector<Waiter> waiters;
    waiters.swap(state(module).waiters);
    for (Waiter& w : waiters)
        if (w.context)
            QTimer::singleShot(0, w.context.data(), std::move(w.call));
}

// Marks the module as failed to load, as if this process had tried, and tells whoever waits.
void failLoad(Module module, const QString& error)
{
    State& s = state(module);
    if (s.attempted)
        return;
    s.attempted = true;
    s.error = error;
    notify(module);
}

// The playback module and its ~170 libraries stay out of this process until something is to be
// played: they weigh about 30 MB at rest. Whether the module loads and its engine starts is still
// known at start, from a child of our own executable that tries exactly that and ends. A child
// that crashes would have crashed us; one that cannot finish in time proves nothing either way.
void checkPlaybackInChild()
{
    if (state(Module::Playback).attempted || state(Module::Playback).pending.valid())
        return;
    auto* child = new QProcess(qApp);
    child->setProcessChannelMode(QProcess::SeparateChannels);
    child->setStandardInputFile(QProcess::nullDevice());
    child->setStandardOutputFile(QProcess::nullDevice());
    QObject::connect(child, &QProcess::finished, child, [child](int code, QProcess::ExitStatus status) {
        child->deleteLater();
        if (status == QProcess::NormalExit && code == 0)
            return;
        QString reason = QString::fromLocal8Bit(child->readAllStandardError().right(4000)).trimmed();
        if (status != QProcess::NormalExit || reason.isEmpty())
            reason = QStringLiteral("the playback engine's check ended abnormally (exit %1%2)")
                         .arg(code)
                         .arg(status == QProcess::CrashExit ? QStringLiteral(", crashed") : QString());
        failLoad(Module::Playback, reason);
    });
    QObject::connect(child, &QProcess::errorOccurred, child, [child](QProcess::ProcessError error) {
        // Not started (or killed by the time limit below): nothing is known, so nothing is said;
        // the module is loaded here when it is needed, and fails then if it must.
        if (error == QProcess::FailedToStart)
            child->deleteLater();
    });
    QTimer::singleShot(timeouts::ms(timeouts::ModuleCheck), child, [child] {
        QObject::disconnect(child, &QProcess::finished, nullptr, nullptr);
        child->kill();
        child->deleteLater();
    });
    child->start(QCoreApplication::applicationFilePath(), {QString::fromLatin1(CheckArgument)});
}

} // namespace

QString fileName(Module module)
{
    return module == Module::Playback ? QStringLiteral("lumivo-playback.so") : QStringLiteral("lumivo-web.so");
}

QStringList folders(const QString& executableDir)
{
    const QString dir = QDir::cleanPath(executableDir);
    return {QDir::cleanPath(dir + QStringLiteral("/../lib/lumivo/modules")), dir};
}

void* entry(Module module, QString* error)
{
    State& s = state(module);
    if (!s.attempted) {
        load(module);
        notify(module);
    }
    if (!s.entry && error)
        *error = s.error;
    return s.entry;
}

bool isLoaded(Module module) { return state(module).entry != nullptr; }

void provideBuiltIn(Module module, void* entryPoint)
{
    State& s = state(module);
    s.attempted = true;
    s.entry = entryPoint;
    s.error.clear();
}

void prepare(Module module)
{
    State& s = state(module);
    if (s.attempted || s.pending.valid() || !QCoreApplication::instance())
        return;
    s.pending = std::async(std::launch::async, [module, exeDir = QCoreApplication::applicationDirPath()] {
        Loaded loaded = tryLoad(module, exeDir);
        // Taken up on the GUI thread; get() there waits only for this return.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [module] {
                if (!state(module).attempted) {
                    load(module);
                    notify(module);
                }
            },
            Qt::QueuedConnection);
        return loaded;
    });
}

bool isCheckRun(int argc, char** argv) { return argc == 2 && qstrcmp(argv[1], CheckArgument) == 0; }

int runCheck(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QString error;
    auto make = reinterpret_cast<PlaybackEntry>(entry(Module::Playback, &error));
    if (!make) {
        std::fprintf(stderr, "%s\n", qUtf8Printable(error));
        return 1;
    }
    try {
        std::unique_ptr<PlaybackEngine>(make()).reset();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}

void loadAfterFirstPaint()
{
    firstpaint::then([] {
        checkPlaybackInChild();
        // The web engine on a turn of its own, so input that came meanwhile is handled.
        QTimer::singleShot(0, qApp, [] { entry(Module::Web, nullptr); });
    });
}

void whenLoaded(Module module, QObject* context, std::function<void()> loaded)
{
    if (state(module).attempted) {
        QTimer::singleShot(0, context, std::move(loaded));
        return;
    }
    state(module).waiters.push_back({context, std::move(loaded)});
}

} // namespace runtimemodules
