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

bool XDisplay::start(QSize screen, int dpi) {
  // Xvfb writes the display number it chose to the descriptor -displayfd names; 1 is
  // its standard output here.
  // Two servers starting at once may pick the same number; the one that loses ends at
  // once, and tries again.
  QString number;
  for (int attempt = 0; attempt < 5 && number.isEmpty(); ++attempt) {
    stopHelper(server_);
    // -noreset: the published Xft.dpi stays while no client is connected.
    server_.start(QStringLiteral("Xvfb"),
                  {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                   QStringLiteral("-screen"), QStringLiteral("0"),
                   QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                   QStringLiteral("tcp")});
    number = firstOutputLine(server_, kStartMs);
  }
  if (number.isEmpty()) return false;
  name_ = u':' + number;
  pointedHere_.set("DISPLAY", name_);
  if (!pumpUntil([this] { return answers(name_); }, kStartMs)) return false;
  if (dpi != 0) {
    QProcess publish;
    publish.start(QStringLiteral("xprop"), {QStringLiteral("-display"), name_, QStringLiteral("-root"),
                                            QStringLiteral("-f"), QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("8s"),
                                            QStringLiteral("-set"), QStringLiteral("RESOURCE_MANAGER"),
                                            QStringLiteral("Xft.dpi:\t%1\n").arg(dpi)});
    if (!publish.waitForFinished(kStartMs) || publish.exitCode() != 0) return false;
  }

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
