#pragma once
// A private X display for tests of the whole program: Xvfb on a display number it picks
// itself, with a window manager managing the windows, as on a desktop. start() points
// DISPLAY of this process (and the programs it starts) at it; the destructor stops them
// and puts DISPLAY back.

#include <QProcess>
#include <QSize>
#include <QString>

#include "support/helper_process.h"

namespace sonelka::testing {

// openbox frames every window alike; xfwm4 follows the window manager hints a window
// gives and publishes what it allows each window to do.
enum class WindowManager { Openbox, Xfwm };

class XDisplay {
 public:
  explicit XDisplay(WindowManager windowManager = WindowManager::Openbox) : kind_(windowManager) {}
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Starts Xvfb with a screen of that many pixels, the desktop's Xft.dpi published when
  // dpi is not 0, and the window manager; false when either does not come up in 30 s.
  bool start(QSize screen = QSize(1280, 1024), int dpi = 0);
  QString name() const { return name_; }

 private:
  bool startOnce(QSize screen, int dpi);
  bool startWindowManager();
  void stopAll();
  WindowManager kind_;
  QProcess server_;
  // xfwm4 reads its settings through a session bus of its own.
  QProcess settingsBus_;
  QProcess windowManager_;
  QString name_;
  ScopedEnvironmentVariable pointedHere_;
};

}  // namespace sonelka::testing
