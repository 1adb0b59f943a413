/*
 * Installs the fixture's doubles as the window registry's services and removes them again,
 * counting each unload of the last window.
 */
#include "WindowFixture.h"

#include "WindowRegistry.h"

#include <QCoreApplication>

WindowFixture::WindowFixture()
{
    WindowRegistry::instance().setServices(&services);
    WindowRegistry::instance().setOnLastUnload([this] { ++programEnds; });
}

WindowFixture::~WindowFixture()
{
    WindowRegistry& registry = WindowRegistry::instance();
    registry.unloadAll();
    // Runs pending deleteLater calls so the windows are gone before the doubles they use are
    // destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The callback captures this fixture, so it is cleared before the fixture dies.
    registry.setOnLastUnload({});
    registry.setServices(nullptr);
}
