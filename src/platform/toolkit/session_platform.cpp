/*
 * Sets QT_QPA_PLATFORM to xcb when a Wayland session also offers an X display, and otherwise
 * leaves the environment alone.
 */
#include "platform/toolkit/session_platform.h"

#include <QByteArray>
#include <QtGlobal>

namespace sonelka::platform {

void choosePlatformForSession() {
  if (qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) return;
  const bool wayland =
      qEnvironmentVariableIsSet("WAYLAND_DISPLAY") || qgetenv("XDG_SESSION_TYPE") == "wayland";
  if (wayland && qEnvironmentVariableIsSet("DISPLAY")) qputenv("QT_QPA_PLATFORM", "xcb");
}

}  // namespace sonelka::platform
