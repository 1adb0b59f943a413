#pragma once

#include "WebPage.h"

// A page of the web engine's module, which is loaded on first use. Without the module the program
// cannot start; the control then gets an empty page while the start failure is reported.
class HostServices;

std::unique_ptr<WebPage> makeModuleWebPage(QWidget* parent, HostServices& host);
