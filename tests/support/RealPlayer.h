#pragma once

#include "MediaPlayer.h"

#include <QSize>

#include <functional>

class HostServices;
class MpvEngine;

// The real playback engine for end-to-end tests: an mpv engine that plays no sound.
struct SilentMpv
{
    int openTimeoutMs = 0;                // 0: the engine's own watchdog
    std::function<void(MpvEngine*)> made; // sees each engine as it is made
};

// Makes such an engine on each call: a player's engine maker, or a window's (Services::engines).
PlaybackEngineFactory silentMpvEngines(SilentMpv options = {});

// A player of `size` on screen without its context menu, on that engine, answering to `host`;
// the caller deletes it.
MediaPlayer* showRealPlayer(HostServices* host, QSize size = {320, 240}, MediaPlayer::Settings settings = {},
                            SilentMpv options = {});
