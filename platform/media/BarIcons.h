#pragma once

#include <QColor>
#include <QIcon>

// The player bar's transport icons, drawn here rather than looked up in the desktop's icon theme:
// the bar is skinned (they take its text colour), and a theme lookup is a search through the
// theme's folders that the first paint would wait for.
enum class BarIcon { Play, Pause, Stop, Volume, Muted };

// The icon at 16 and 32 pixels (1x and 2x) in `colour`; made once per process and colour.
QIcon barIcon(BarIcon which, const QColor& colour);
