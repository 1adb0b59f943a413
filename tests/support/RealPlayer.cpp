#include "RealPlayer.h"

#include "MpvEngine.h"
#include "PlaybackEngineFactory.h"

RealPlayer::RealPlayer() : RealPlayer(Engine{}) {}

RealPlayer::RealPlayer(Engine engine)
{
    setPlaybackEngineFactory([engine] {
        MpvEngine::Settings settings;
        settings.core.audioOutput = "null";
        if (engine.openTimeoutMs > 0)
            settings.openTimeoutMs = engine.openTimeoutMs;
        auto made = std::make_unique<MpvEngine>(settings);
        if (engine.made)
            engine.made(made.get());
        return made;
    });
}

RealPlayer::~RealPlayer()
{
    m_player.reset();
    setPlaybackEngineFactory({});
}

MediaPlayer* RealPlayer::show(QSize size, MediaPlayer::Settings settings)
{
    settings.enableContextMenu = false;
    m_player = std::make_unique<MediaPlayer>(settings);
    m_player->resize(size);
    m_player->show();
    return m_player.get();
}
