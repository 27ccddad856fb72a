#pragma once
// What only the window manager of an X server knows, in the screen's own pixels: nullopt
// on any other platform, or when no window manager says.

#include <QMargins>
#include <optional>

class QWidget;

namespace sonelka::platform::x11 {

// The frame the window manager puts around window, also before it first shows: a window
// manager that frames windows tells it on request (the frame extents request of the
// desktop's window manager hints). Waits at most a few tenths of a second for the answer.
std::optional<QMargins> frameExtents(QWidget& window);

// Asks the window manager to leave window out of the task bar. Call it each time before
// the window shows: the window manager forgets it when the window hides.
void keepOutOfTaskBar(QWidget& window);

}  // namespace sonelka::platform::x11
