#pragma once

#include <QString>

#include <future>

// What must be settled before and just after the application object exists.
namespace processsetup {

// Why no display can be reached (empty when one can); without one the toolkit would abort
// before the program could say why. A platform other than X11 chosen by the user is trusted as
// it is; an X display named by DISPLAY is connected to, to see that it answers, and that
// connection is held until afterApplication (so the server does not start over in between).
QString displayProblem();

// First thing in main, before any thread starts: few allocator arenas. Each thread of the
// engines and the web engine would otherwise keep an arena of its own, and memory freed after a
// channel switch stays in them: about 150 MB more at rest, for no speed a user can see.
void limitAllocatorArenas();

// Before QApplication: attributes and environment that keep the program from writing caches
// and let the web engine run beside GL video.
void beforeApplication();
void keepSoundClientOutOfHome();
void keepOffAutolaunchedBus();
// The system's font configuration read on a thread of its own while the toolkit connects to the
// display (the first text measured would otherwise wait for it, several milliseconds); the
// future is ready once it is read, and must be waited for before the first window is made.
std::future<void> readFontConfigAside();
// After QApplication: the program's identity on the desktop, font substitutes for the Chinese
// faces, Chinese as the language of the web engine's own pages, and the numeric locale the
// playback engine needs.
void afterApplication();
void installFontSubstitutes();
// Class name and desktop entry of every window; must precede the first window.
void identifyApplication();
// The program's icon, which windows without one of their own take, also those already shown. The
// program sets it after its first paint: the seven sizes are decoded when it is set.
void setApplicationIcon();

} // namespace processsetup
