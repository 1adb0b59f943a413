#include "PlaybackEngineFactory.h"

#include "DeferredPlaybackEngine.h"
#include "HostServices.h"
#include "RuntimeModules.h"
#include "modules/ModuleEntries.h"

#include <QTimer>

#include <stdexcept>

namespace {

PlaybackEngineFactory& installed()
{
    static PlaybackEngineFactory factory;
    return factory;
}

std::unique_ptr<PlaybackEngine> fromModule()
{
    QString error;
    auto make = reinterpret_cast<PlaybackEntry>(runtimemodules::entry(runtimemodules::Module::Playback, &error));
    if (!make)
        throw std::runtime_error(error.toStdString());
    return std::unique_ptr<PlaybackEngine>(make());
}

void reportOnce(const QString& reason)
{
    if (!HostServices::current().programEnding())
        HostServices::current().failStart(reason);
}

} // namespace

std::unique_ptr<PlaybackEngine> createPlaybackEngine()
{
    if (installed())
        return installed()();
    using runtimemodules::Module;
    if (runtimemodules::isLoaded(Module::Playback))
        return fromModule();
    // Before the first paint the engine's module is not there yet: a stand-in keeps the calls.
    auto deferred = std::make_unique<DeferredPlaybackEngine>();
    DeferredPlaybackEngine* d = deferred.get();
    QObject::connect(d, &DeferredPlaybackEngine::wanted, d, [d] {
        QTimer::singleShot(0, d, [] { runtimemodules::prepare(Module::Playback); });
    });
    runtimemodules::whenLoaded(Module::Playback, d, [d] {
        try {
            d->become(fromModule());
        } catch (const std::exception& e) {
            reportOnce(QString::fromLocal8Bit(e.what()));
        }
    });
    return deferred;
}

void preparePlaybackEngine()
{
    if (!installed())
        runtimemodules::prepare(runtimemodules::Module::Playback);
}

void setPlaybackEngineFactory(PlaybackEngineFactory factory) { installed() = std::move(factory); }
