/*
 * Builds players on MpvEngine that make no sound, with audio sent to the null output, and shows
 * them without a context menu.
 */
#include "RealPlayer.h"

#include "MpvEngine.h"

PlaybackEngineFactory silentMpvEngines(SilentMpv options)
{
    return [options] {
        MpvEngine::Settings settings;
        settings.core.audioOutput = "null";
        // Zero or less keeps the engine's own default timeout.
        if (options.openTimeoutMs > 0)
            settings.openTimeoutMs = options.openTimeoutMs;
        auto engine = std::make_unique<MpvEngine>(settings);
        // made sees each new engine before the player gets it.
        if (options.made)
            options.made(engine.get());
        return engine;
    };
}

MediaPlayer* showRealPlayer(HostServices* host, QSize size, MediaPlayer::Settings settings, SilentMpv options)
{
    settings.enableContextMenu = false;
    auto* player = new MediaPlayer(settings, nullptr, silentMpvEngines(std::move(options)), host);
    player->resize(size);
    player->show();
    return player;
}
