#include "RuntimeModules.h"

#include "modules/ModuleEntries.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QLibrary>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <array>
#include <vector>

namespace runtimemodules {
namespace {

struct Waiter
{
    QPointer<QObject> context;
    std::function<void()> call;
};

struct State
{
    bool attempted = false;
    void* entry = nullptr;
    QString error;
    std::vector<Waiter> waiters;
};

std::array<State, 2>& states()
{
    static std::array<State, 2> all;
    return all;
}

State& state(Module module) { return states()[size_t(module)]; }

const char* entryName(Module module) { return module == Module::Playback ? LUMIVO_PLAYBACK_ENTRY : LUMIVO_WEB_ENTRY; }

void load(Module module)
{
    State& s = state(module);
    if (s.attempted)
        return;
    s.attempted = true;
    QStringList tried;
    const QString exeDir = QCoreApplication::applicationDirPath();
    for (const QString& folder : folders(exeDir)) {
        const QString path = QDir::cleanPath(folder + u'/' + fileName(module));
        if (!QFileInfo::exists(path)) {
            tried << path + QStringLiteral(" (missing)");
            continue;
        }
        // Never unloaded: its objects live until the process ends.
        auto* library = new QLibrary(path);
        if (!library->load()) {
            tried << library->errorString();
            delete library;
            break; // a module that is there but broken is not replaced by another copy
        }
        if (void* entry = reinterpret_cast<void*>(library->resolve(entryName(module)))) {
            s.entry = entry;
            return;
        }
        tried << library->errorString();
        break;
    }
    s.error = QStringLiteral("cannot load %1: %2").arg(fileName(module), tried.join(QStringLiteral("; ")));
}

void notify(Module module)
{
    std::vector<Waiter> waiters;
    waiters.swap(state(module).waiters);
    for (Waiter& w : waiters)
        if (w.context)
            QTimer::singleShot(0, w.context.data(), std::move(w.call));
}

// Sees the first paint of any widget, then lets that paint reach the screen before loading.
class FirstPaintWatch : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched->isWidgetType()) {
            qApp->removeEventFilter(this);
            QTimer::singleShot(0, qApp, [] {
                entry(Module::Playback, nullptr);
                // The web engine on a turn of its own, so input that came meanwhile is handled.
                QTimer::singleShot(0, qApp, [] { entry(Module::Web, nullptr); });
            });
            deleteLater();
        }
        return false;
    }
};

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

void loadAfterFirstPaint()
{
    if (auto* app = QCoreApplication::instance())
        app->installEventFilter(new FirstPaintWatch(app));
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
