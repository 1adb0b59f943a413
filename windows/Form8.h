#pragma once

#include "PortalWindow.h"

// The 易视直播 window: the live web-TV page beside an ad panel. Sizable, but its panes keep their
// rectangles: a larger window shows more of the page.
class Form8 : public PortalWindow
{
    Q_OBJECT
public:
    explicit Form8(QWidget* parent = nullptr);
};
