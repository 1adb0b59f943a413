#pragma once

#include "PortalWindow.h"

// The music box: the web music player beside an ad panel.
class Form7 : public PortalWindow
{
    Q_OBJECT
public:
    explicit Form7(QWidget* parent = nullptr);
};
