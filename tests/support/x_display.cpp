#include "support/x_display.h"

#include "support/pump.h"

namespace sonelka::testing {

namespace {

void stopProcess(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(3000)) process.kill();
  process.waitForFinished(3000);
}

bool answers(const QString& display) {
  QProcess probe;
  probe.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root")});
  return probe.waitForFinished(3000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

}  // namespace

XDisplay::~XDisplay() {
  stopProcess(windowManager_);
  stopProcess(server_);
  if (name_.isEmpty()) return;
  if (hadDisplay_) qputenv("DISPLAY", oldDisplay_);
  else qunsetenv("DISPLAY");
}

bool XDisplay::start() {
  // Xvfb writes the display number it chose to the descriptor -displayfd names; 1 is
  // its standard output here.
  server_.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("1280x1024x24"), QStringLiteral("-nolisten"),
                                         QStringLiteral("tcp")});
  if (!server_.waitForStarted(10000)) return false;
  QByteArray output;
  while (!output.contains('\n')) {
    if (!server_.waitForReadyRead(10000)) return false;
    output += server_.readAllStandardOutput();
  }
  name_ = u':' + QString::fromLatin1(output.trimmed());
  hadDisplay_ = qEnvironmentVariableIsSet("DISPLAY");
  oldDisplay_ = qgetenv("DISPLAY");
  qputenv("DISPLAY", name_.toLatin1());
  if (!answers(name_)) return false;

  windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
  if (!windowManager_.waitForStarted(10000)) return false;
  // A window manager that is ready says so on the root window.
  return pumpUntil(
      [this] {
        QProcess probe;
        probe.start(QStringLiteral("xprop"), {QStringLiteral("-display"), name_, QStringLiteral("-root"),
                                              QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        return probe.waitForFinished(3000) && probe.readAllStandardOutput().contains("window id");
      },
      10000);
}

}  // namespace sonelka::testing
