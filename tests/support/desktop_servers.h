#pragma once
// What a desktop program meets: an X server with a window manager, a sound server and a
// session bus, started once for a suite of tests that run the installed program.
#include "support/pulse_server.h"
#include "support/session_bus.h"
#include "support/x_display.h"

namespace sonelka::testing {

struct DesktopServers {
  explicit DesktopServers(WindowManager windowManager = WindowManager::Openbox) : display(windowManager) {}

  XDisplay display;
  PulseServer sound;
  SessionBus bus;

  // Starts them in turn; what did not start, or nullptr when all did.
  const char* start() {
    if (!display.start()) return "the X server or its window manager";
    if (!sound.start()) return "the sound server";
    if (!bus.start()) return "the session bus";
    return nullptr;
  }
};

}  // namespace sonelka::testing
