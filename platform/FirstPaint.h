#pragma once

#include <functional>

// Work that waits until the first window is on screen: it runs on the event loop's next turn after
// the first paint of any widget, so that paint reaches the screen first.
namespace firstpaint {

void then(std::function<void()> work);

} // namespace firstpaint
