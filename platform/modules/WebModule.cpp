// The web engine's module: the browser engine comes in with it.
#include "modules/ModuleEntries.h"
#include "WebEnginePage.h"

extern "C" Q_DECL_EXPORT WebPage* lumivo_make_web_page(QWidget* parent) { return makeWebEnginePage(parent).release(); }
