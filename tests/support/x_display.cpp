#include "support/x_display.h"

#include "support/pump.h"
#include "support/session_bus.h"

namespace sonelka::testing {

namespace {

// Generous: a machine busy with sanitizer builds starts servers slowly.
constexpr int kStartMs = 30000;
constexpr int kStartAttempts = 5;

bool answers(const QString& display) {
  QProcess probe;
  probe.start(QStringLiteral("xwininfo"), {QStringLiteral("-display"), display, QStringLiteral("-root")});
  return probe.waitForFinished(3000) && probe.exitStatus() == QProcess::NormalExit && probe.exitCode() == 0;
}

}  // namespace

XDisplay::~XDisplay() { stopAll(); }

void XDisplay::stopAll() {
  stopHelper(windowManager_);
  stopHelper(settingsBus_);
  stopHelper(server_);
}

bool XDisplay::start(QSize screen, int dpi) {
  // Servers started at the same time may both take one free display number; the loser
  // dies, or its window manager finds no display. Such a start is done again afresh.
  for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
    stopAll();
    if (startOnce(screen, dpi)) return true;
  }
  return false;
}

bool XDisplay::startOnce(QSize screen, int dpi) {
  // Xvfb writes the display number it chose to the descriptor -displayfd names; 1 is
  // its standard output here. -noreset: the published Xft.dpi stays while no client is
  // connected.
  server_.start(QStringLiteral("Xvfb"),
                {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                 QStringLiteral("-screen"), QStringLiteral("0"),
                 QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()),
                 QStringLiteral("-nolisten"), QStringLiteral("tcp")});
  const QString number = firstOutputLine(server_, kStartMs);
  if (number.isEmpty()) return false;
  name_ = u':' + number;
  pointedHere_.set("DISPLAY", name_);
  const auto running = [this] {
    return server_.state() == QProcess::Running && windowManager_.state() != QProcess::NotRunning;
  };
  if (!pumpUntil([&] { return answers(name_) || server_.state() != QProcess::Running; }, kStartMs) ||
      server_.state() != QProcess::Running)
    return false;
  if (dpi != 0) {
    QProcess publish;
    publish.start(QStringLiteral("xprop"),
                  {QStringLiteral("-display"), name_, QStringLiteral("-root"), QStringLiteral("-f"),
                   QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("8s"), QStringLiteral("-set"),
                   QStringLiteral("RESOURCE_MANAGER"), QStringLiteral("Xft.dpi:\t%1\n").arg(dpi)});
    if (!publish.waitForFinished(kStartMs) || publish.exitCode() != 0) return false;
  }

  if (!startWindowManager()) return false;
  // A window manager that is ready says so on the root window.
  const auto ready = [this] {
    QProcess probe;
    probe.start(QStringLiteral("xprop"), {QStringLiteral("-display"), name_, QStringLiteral("-root"),
                                          QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
    return probe.waitForFinished(3000) && probe.readAllStandardOutput().contains("window id");
  };
  return pumpUntil([&] { return !running() || ready(); }, kStartMs) && running();
}

bool XDisplay::startWindowManager() {
  windowManager_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  if (kind_ == WindowManager::Openbox) {
    windowManager_.start(QStringLiteral("openbox"), {QStringLiteral("--sm-disable")});
    return windowManager_.waitForStarted(kStartMs);
  }
  const QString bus = startBusDaemon(settingsBus_, kStartMs);
  if (bus.isEmpty()) return false;
  QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
  environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus);
  // Nothing reads the window manager's own controls.
  environment.insert(QStringLiteral("NO_AT_BRIDGE"), QStringLiteral("1"));
  windowManager_.setProcessEnvironment(environment);
  windowManager_.start(QStringLiteral("xfwm4"), {QStringLiteral("--compositor=off")});
  return windowManager_.waitForStarted(kStartMs);
}

}  // namespace sonelka::testing
