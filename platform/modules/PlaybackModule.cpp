// The playback engine's module: libmpv and its codecs come in with it.
#include "modules/ModuleEntries.h"
#include "MpvEngine.h"

extern "C" Q_DECL_EXPORT PlaybackEngine* lumivo_make_playback_engine() { return new MpvEngine(); }
