#pragma once

#include "FakeEngines.h"
#include "RecordingHost.h"
#include "RecordingNotifyArea.h"
#include "RecordingWebPage.h"
#include "Services.h"

// What every window test needs in place, and takes away again: the recording desktop, the page
// double, the engine double and the notification area, handed to the window registry as its
// services, and a registry that records the program's end instead of quitting. Create one in init(), delete it in cleanup(); its destructor unloads every window.
class WindowFixture
{
public:
    WindowFixture();
    ~WindowFixture();

    RecordingHost host;
    RecordingPages pages;
    FakeEngines engines;
    RecordingNotifyArea tray;
    Services services{host, tray, pages.factory(), engines.factory()};
    int programEnds = 0; // times the last window went
};
