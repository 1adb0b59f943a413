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

// Loads the modules once the first window has been painted and that paint has gone to the
// screen. Whoever needs a module earlier calls entry() and gets it at once.
void loadAfterFirstPaint();
// Calls `loaded` on the GUI thread, from the event loop, once the module's load was attempted
// (it may have failed: ask entry()), unless `context` is gone by then.
void whenLoaded(Module module, QObject* context, std::function<void()> loaded);

} // namespace runtimemodules
