#include "support/x_display.h"

#include "support/pump.h"

namespace sonelka::testing {

namespace {

// Generous: a machine busy with sanitizer builds starts servers slowly.
constexpr int kStartMs = 30000;

bool answers(const QString& display) {
  QProcess probe;
  probe.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root")});
  return probe.waitForFinished(3000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

}  // namespace

XDisplay::~XDisplay() {
  stopHelper(windowManager_);
  stopHelper(server_);
}

bool XDisplay::start() {
  // Xvfb writes the display number it chose to the descriptor -displayfd names; 1 is
  // its standard output here.
  // Two servers starting at once may pick the same number; the one that loses ends at
  // once, and tries again.
  QString number;
  for (int attempt = 0; attempt < 5 && number.isEmpty(); ++attempt) {
    stopHelper(server_);
    server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                           QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                           QStringLiteral("-nolisten"), QStringLiteral("tcp")});
    number = firstOutputLine(server_, kStartMs);
  }
  if (number.isEmpty()) return false;
  name_ = u':' + number;
  pointedHere_.set("DISPLAY", name_);
  if (!pumpUntil([this] { return answers(name_); }, kStartMs)) return false;

  windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  if (!windowManager_.waitForStarted(kStartMs)) return false;
  // A window manager that is ready says so on the root window.
  return pumpUntil(
      [this] {
        QProcess probe;
        probe.start(QStringLiteral("xprop"), {QStringLiteral("-display"), name_, QStringLiteral("-root"),
                                              QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return probe.waitForFinished(3000) && probe.readAllStandardOutput().contains("window id");
      },
      kStartMs);
}

}  // namespace sonelka::testing
