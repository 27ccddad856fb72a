// sonelka: plays the WAVE files of one folder, with their companion texts and pictures.
#include <QApplication>
#include <QTimer>
#include <cstdlib>

#include "app/program.h"
#include "app/startup.h"
#include "platform/pulse_transport.h"
#include "platform/toolkit/qt_dialogs.h"
#include "platform/toolkit/session_platform.h"

int main(int argc, char** argv) {
  sonelka::platform::choosePlatformForSession();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);

  sonelka::ProgramServices services;
  services.dialogs = std::make_unique<sonelka::platform::QtDialogs>();
  services.transport = std::make_unique<sonelka::platform::PulseTransport>();
  sonelka::Program program(std::move(services));
  QObject::connect(&program.forms(), &sonelka::platform::FormRegistry::programEnded, &app,
                   &QApplication::quit, Qt::QueuedConnection);
  sonelka::StartUp(program);
  if (program.ended()) return EXIT_SUCCESS;
  return QApplication::exec();
}
