#pragma once

namespace sonelka::platform {

// On a Wayland session with XWayland, asks Qt for xcb: Wayland lets no program place its
// own windows or keep one in front, and this program does both. A QT_QPA_PLATFORM the
// user set wins. Call before the QApplication is made.
void choosePlatformForSession();

}  // namespace sonelka::platform
