#pragma once
// A private X display for tests of the whole program: Xvfb on a display number it picks
// itself, with openbox managing the windows, as on a desktop. start() points DISPLAY of
// this process (and the programs it starts) at it; the destructor stops both and puts
// DISPLAY back.

#include <QProcess>
#include <QSize>
#include <QString>

#include "support/helper_process.h"

namespace sonelka::testing {

class XDisplay {
 public:
  XDisplay() = default;
  ~XDisplay();
  XDisplay(const XDisplay&) = delete;
  XDisplay& operator=(const XDisplay&) = delete;

  // Starts Xvfb (1280 x 1024, or screen) and openbox; false when either does not come up
  // in 30 s. A dpi other than 0 is published as the desktop's Xft.dpi, as a desktop's
  // settings daemon does for a text scale.
  bool start(QSize screen = QSize(1280, 1024), int dpi = 0);
  QString name() const { return name_; }

 private:
  QProcess server_;
  QProcess windowManager_;
  QString name_;
  ScopedEnvironmentVariable pointedHere_;
};

}  // namespace sonelka::testing
