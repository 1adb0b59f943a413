#pragma once

#include <QColor>
#include <QFont>
#include <QString>

class QWidget;

// The look every window shares: the light body in the window grey, a slate caption bar, a dark
// surround and transport bar wherever the player or a video page is, and one accent colour for
// selection and focus. The colours are picked so that every text colour the windows fix (black,
// blue, red, green, teal) reads at 4.5:1 or better on what lies behind it.
namespace skinstyle {

inline const QColor WindowGrey{224, 224, 224};
inline const QColor Accent{0x2a, 0x6a, 0xc0};
// Behind the video pages and the About window's light-coloured texts.
inline const QColor DarkSurround{0x14, 0x16, 0x19};
inline const QColor LightText{0xe6, 0xe8, 0xeb};

// The Song face at a pixel size: the strips' 12-pixel text, 9 pt.
QFont song(int pixelSize, bool bold = false);
inline QFont stripFont() { return song(12); }

// Menus, menu bars, the tree, scroll bars, option buttons and tool buttons, with visible focus.
QString styleSheet();
// Gives a window the shared style sheet.
void apply(QWidget* window);
// A dark area (the web-TV window's client area, named by its object name): dark surround.
void makeDark(QWidget* area);
// A text in the default colour on a dark area.
void lightText(QWidget* text);

} // namespace skinstyle
