/*
 * Makes the playback engine a new player gets: the one from a test's factory when one is given,
 * the module's engine when the playback module is already loaded, or else a deferred engine that
 * takes calls until the module arrives and then becomes the real engine. While the module is still
 * absent, the deferred engine's wanted signal asks for the module to be prepared, and a failure to
 * build the engine is reported to the host, or to stderr when there is none.
 */
#include "PlaybackEngineFactory.h"

#include "DeferredPlaybackEngine.h"
#include "HostServices.h"
#include "modules/ModuleEntries.h"
#include "RuntimeModules.h"

#include <QTimer>

#include <cstdio>
#include <stdexcept>

namespace {

std::unique_ptr<PlaybackEngine> fromModule()
{
    QString error;
    // The module hands back a bare entry point; a null entry means it could not provide one, and
    // the reason is in `error`.
    auto make = reinterpret_cast<PlaybackEntry>(runtimemodules::entry(runtimemodules::Module::Playback, &error));
    if (!make)
        throw std::runtime_error(error.toStdString());
    return std::unique_ptr<PlaybackEngine>(make());
}

void reportOnce(HostServices* host, const QString& reason)
{
    // With no host the reason can only go to stderr; with a host it is dropped once the program is
    // ending.
    if (!host)
        std::fprintf(stderr, "lumivo: %s\n", qPrintable(reason));
    else if (!host->programEnding())
        host->failStart(reason);
}

} // namespace

std::unique_ptr<PlaybackEngine> createPlaybackEngine(const PlaybackEngineFactory& factory, HostServices* host)
{
    if (factory)
        return factory();
    using runtimemodules::Module;
    if (runtimemodules::isLoaded(Module::Playback))
        return fromModule();
    // Before the first paint the engine's module is not there yet: a stand-in keeps the calls.
    auto deferred = std::make_unique<DeferredPlaybackEngine>();
    DeferredPlaybackEngine* d = deferred.get();
    // The zero-delay single shot runs prepare on a later pass of the event loop, not inside the
    // emission of wanted.
    QObject::connect(d, &DeferredPlaybackEngine::wanted, d,
                     [d] { QTimer::singleShot(0, d, [] { runtimemodules::prepare(Module::Playback); }); });
    // This runs later from the event loop, where nothing can catch a throw, so a failed start is
    // reported instead of thrown.
    runtimemodules::whenLoaded(Module::Playback, d, [d, host] {
        try {
            d->become(fromModule());
        } catch (const std::exception& e) {
            reportOnce(host, QString::fromLocal8Bit(e.what()));
        }
    });
    return deferred;
}

void preparePlaybackEngine() { runtimemodules::prepare(runtimemodules::Module::Playback); }
