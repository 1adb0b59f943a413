#pragma once

#include "MediaPlayer.h"

#include <QSize>

#include <functional>
#include <memory>

class MpvEngine;

// The real playback engine for end-to-end tests: while alive, every media-player control made
// (a window's too) gets an mpv engine that plays no sound; `show()` adds a shown player of its own.
class RealPlayer
{
public:
    struct Engine
    {
        int openTimeoutMs = 0; // 0: the engine's own watchdog
        std::function<void(MpvEngine*)> made; // sees each engine as it is made
    };

    RealPlayer();
    explicit RealPlayer(Engine engine);
    ~RealPlayer(); // the shown player goes first, then players get the real engine again
    RealPlayer(const RealPlayer&) = delete;
    RealPlayer& operator=(const RealPlayer&) = delete;

    // A player of `size` on screen without its context menu; owned here.
    MediaPlayer* show(QSize size = {320, 240}, MediaPlayer::Settings settings = {});
    MediaPlayer* player() const { return m_player.get(); }

private:
    std::unique_ptr<MediaPlayer> m_player;
};
