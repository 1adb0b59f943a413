// Linked whole into programs that carry both engines themselves: they need no module files.
#include "modules/ModuleEntries.h"
#include "MpvEngine.h"
#include "RuntimeModules.h"
#include "WebEnginePage.h"

namespace {

PlaybackEngine* makeEngine() { return new MpvEngine(); }
WebPage* makePage(QWidget* parent) { return makeWebEnginePage(parent).release(); }

const bool provided = [] {
    runtimemodules::provideBuiltIn(runtimemodules::Module::Playback, reinterpret_cast<void*>(&makeEngine));
    runtimemodules::provideBuiltIn(runtimemodules::Module::Web, reinterpret_cast<void*>(&makePage));
    return true;
}();

} // namespace
