// sonelka: plays the WAVE files of one folder, with their companion texts and pictures.
#include <QApplication>
#include <QDir>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/desktop_session.h"
#include "app/program.h"
#include "app/startup.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/termination_signals.h"
#include "platform/pulse_mixer.h"
#include "platform/pulse_transport.h"
#include "platform/toolkit/qt_dialogs.h"
#include "platform/toolkit/session_platform.h"

namespace {

void print(FILE* stream, const QString& text) { std::fputs(text.toLocal8Bit().constData(), stream); }

}  // namespace

int main(int argc, char** argv) {
  sonelka::platform::choosePlatformForSession();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // First: from here on the desktop's signals end the program through its own shut-down,
  // also while the start-up still runs or shows a box. A copy that hands over or only
  // prints ends by itself.
  sonelka::platform::TerminationSignals termination;

  const sonelka::CommandLine commandLine =
      sonelka::parseCommandLine(QApplication::arguments().mid(1), QDir::currentPath());
  if (commandLine.help) {
    print(stdout, sonelka::commandLineHelp());
    return EXIT_SUCCESS;
  }
  if (commandLine.version) {
    print(stdout, sonelka::commandLineVersion());
    return EXIT_SUCCESS;
  }
  for (const QString& complaint : commandLine.complaints) print(stderr, QStringLiteral("sonelka: ") + complaint + u'\n');

  // A second copy would overwrite the first one's settings at exit: hand over and end.
  sonelka::platform::SingleInstance instance(sonelka::platform::SingleInstance::defaultSocketPath());
  if (instance.claim(sonelka::handOverMessage(commandLine)) == sonelka::platform::SingleInstance::Role::Handed)
    return EXIT_SUCCESS;

  sonelka::ProgramServices services;
  services.dialogs = std::make_unique<sonelka::platform::QtDialogs>();
  auto transport = std::make_unique<sonelka::platform::PulseTransport>();
  services.mixer = std::make_unique<sonelka::platform::PulseMixer>(*transport);
  services.transport = std::move(transport);
  sonelka::Program program(std::move(services));
  QObject::connect(&program.forms(), &sonelka::platform::FormRegistry::programEnded, &app,
                   &QApplication::quit, Qt::QueuedConnection);
  // Before the session is there, a signal only closes the start-up's boxes; the session
  // then ends the program.
  const QMetaObject::Connection duringStartUp = QObject::connect(
      &termination, &sonelka::platform::TerminationSignals::terminationRequested, &app,
      [&program] { program.becomeUnattended(); });
  sonelka::StartUp(program);
  QObject::disconnect(duringStartUp);
  if (program.ended()) return EXIT_SUCCESS;
  sonelka::DesktopSession session(program, instance, termination);
  if (program.Unattended) session.endForDesktop();
  session.open(commandLine);
  return QApplication::exec();
}
