#pragma once

class PlaybackEngine;
class QWidget;
class WebPage;

// The one function each run-time module exports. A module's entry makes the thing it carries;
// ownership passes to the caller. The playback entry throws std::runtime_error when the engine's
// library cannot start.
using PlaybackEntry = PlaybackEngine* (*)();
using WebPageEntry = WebPage* (*)(QWidget* parent);

#define LUMIVO_PLAYBACK_ENTRY "lumivo_make_playback_engine"
#define LUMIVO_WEB_ENTRY "lumivo_make_web_page"
