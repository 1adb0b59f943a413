#pragma once

#include "PortalWindow.h"

// The chat room: the chat object beside an ad panel. Its menu only opens windows beside it.
class Form6 : public PortalWindow
{
    Q_OBJECT
public:
    explicit Form6(QWidget* parent = nullptr);
};
