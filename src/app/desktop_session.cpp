#include "app/desktop_session.h"

#include <QGuiApplication>

#include "platform/files/program_facts.h"
#include "playback/player_window.h"
#include "program/program.h"

namespace sonelka {

DesktopSession::DesktopSession(Program& program, platform::SingleInstance& instance,
                               platform::TerminationSignals& termination)
    : program_(program),
      controls_(program),
      mediaService_(controls_, platform::programTitle(), platform::programFileName()) {
  connect(&instance, &platform::SingleInstance::messageReceived, this, &DesktopSession::takeHandOver);
  connect(&termination, &platform::TerminationSignals::terminationRequested, this,
          &DesktopSession::endForDesktop);
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::commitDataRequest, this, &DesktopSession::endForDesktop);
    connect(application, &QCoreApplication::aboutToQuit, this, &DesktopSession::endForDesktop);
  }

  mediaService_.registerOnSessionBus(platform::programFileName());
  // Many changes come in a burst (a track change closes, opens and plays); tell the bus once.
  publishSoon_.setSingleShot(true);
  publishSoon_.setInterval(0);
  connect(&publishSoon_, &QTimer::timeout, &mediaService_, &platform::MediaPlayerService::publish);
  platform::Transport& mci = program_.transport();
  for (auto signal : {&platform::Transport::stateChanged, &platform::Transport::status})
    connect(&mci, signal, &publishSoon_, qOverload<>(&QTimer::start));
}

void DesktopSession::open(const CommandLine& commandLine) { openFromCommandLine(program_, commandLine); }

void DesktopSession::takeHandOver(const QStringList& message) {
  open(parseCommandLine(message, QStringLiteral("/")));
  controls_.raise();
}

void DesktopSession::endForDesktop() {
  if (program_.ended() || ending_) return;
  ending_ = true;
  program_.becomeUnattended();
  shutDown();
}

void DesktopSession::shutDown() {
  // Run from a box's own loop, the shut-down would delete the windows under the code
  // that opened the box; that code goes on unattended and returns first.
  if (program_.boxOpen()) {
    QTimer::singleShot(0, this, &DesktopSession::shutDown);
    return;
  }
  if (program_.ended()) return;
  if (PlayerWindow* player = program_.loadedForm<PlayerWindow>())
    player->unload();
  else
    program_.End();
}

}  // namespace sonelka
