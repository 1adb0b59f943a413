#pragma once

#include "PlaybackEngine.h"
#include "WebPage.h"

class HostServices;
class NotifyArea;

// What the windows and controls need from outside themselves: the desktop, its notification area,
// and how web pages and playback engines are made. The process start makes one set and hands it
// to the window registry, which gives it to every window it makes; a window hands it on to its
// controls. Tests make their own set from doubles (tests/support/WindowFixture).
struct Services
{
    HostServices& host;
    NotifyArea& notifyArea;
    WebPageFactory pages;          // empty: the web engine's page
    PlaybackEngineFactory engines; // empty: the playback engine's module
};
