#pragma once

#include <QString>
#include <QStringList>

#include <functional>

class QObject;

// The web engine and the playback engine, with the hundreds of libraries they pull in, are
// modules of our own loaded at run time, so that the window paints before they are relocated.
// They are found relative to the executable: installed, `bin/../lib/lumivo/modules/`; as a portable copy or
// a build folder, beside the executable. Programs that link an engine into themselves (tests)
// register it as built in, and then no file is looked for.
namespace runtimemodules {

enum class Module { Playback, Web };

// The file a module lives in, e.g. "lumivo-playback.so".
QString fileName(Module module);

// Where a module is looked for, first match wins, for an executable in `executableDir`.
QStringList folders(const QString& executableDir);

// The module's entry point, loading the module on first use. Null when it cannot be loaded;
// `error` then says which files were tried and why each failed.
void* entry(Module module, QString* error);

bool isLoaded(Module module);

// For programs that carry the module's code themselves.
void provideBuiltIn(Module module, void* entryPoint);

// Once the first window has been painted and that paint has gone to the screen: loads the web
// module (the ad panel shows at start), and checks in a child process that the playback module
// loads and its engine starts, so a broken one is a start failure while its libraries stay out of
// this process until something is to be played. Whoever needs a module calls entry() and gets it
// at once, or prepare() and hears of it through whenLoaded().
void loadAfterFirstPaint();
// Starts loading the module on a worker thread (the user shows an intent to play), so that the
// window keeps answering meanwhile. Does nothing when it is loaded or under way.
void prepare(Module module);

// The child's side of the start check: main() asks isCheckRun() first and returns runCheck().
bool isCheckRun(int argc, char** argv);
int runCheck(int argc, char** argv);
// Calls `loaded` on the GUI thread, from the event loop, once the module's load was attempted
// (it may have failed: ask entry()), unless `context` is gone by then.
void whenLoaded(Module module, QObject* context, std::function<void()> loaded);

} // namespace runtimemodules
