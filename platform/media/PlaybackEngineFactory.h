#pragma once

#include "PlaybackEngine.h"

class HostServices;

// Makes the engine for a new player: `factory`'s (a test's double), or when it is empty the real
// one, whose library may still be loading: a start failure then goes to `host` (to stderr without).
// Throws std::runtime_error when the engine cannot start (its library cannot make a core).
std::unique_ptr<PlaybackEngine> createPlaybackEngine(const PlaybackEngineFactory& factory, HostServices* host);

// Something may soon be played (a channel is selected): the real engine's library starts loading
// in the background, so the click finds it there.
void preparePlaybackEngine();
