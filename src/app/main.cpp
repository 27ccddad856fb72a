// sonelka: plays the WAVE files of one folder, with their companion texts and pictures.
#include <QApplication>
#include <cstdio>
#include <cstdlib>

#include "app/command_line.h"
#include "app/desktop_session.h"
#include "app/startup.h"
#include "platform/audio/pulse_mixer.h"
#include "platform/audio/pulse_transport.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/termination_signals.h"
#include "platform/files/file_system.h"
#include "platform/toolkit/design_font.h"
#include "platform/toolkit/qt_dialogs.h"
#include "platform/toolkit/session_platform.h"
#include "program/program.h"

namespace {

void print(FILE* stream, const QString& text) { std::fputs(text.toLocal8Bit().constData(), stream); }

// This start cannot run beside the copy that is running: it says why, where a terminal
// and where a desktop launch can see it, and ends, on a click or on the desktop's signal.
int refuseStart(const QString& reason, sonelka::platform::TerminationSignals& termination) {
  print(stderr, QStringLiteral("sonelka: ") + reason + u'\n');
  sonelka::platform::QtDialogs dialogs;
  const QMetaObject::Connection closing =
      QObject::connect(&termination, &sonelka::platform::TerminationSignals::terminationRequested,
                       [&dialogs] { dialogs.closeForDesktop(); });
  dialogs.messageBox(reason, sonelka::platform::MsgButtons::Ok, sonelka::platform::MsgIcon::Warning,
                     QString());
  QObject::disconnect(closing);
  return EXIT_FAILURE;
}

}  // namespace

int main(int argc, char** argv) {
  sonelka::platform::choosePlatformForSession();
  QApplication app(argc, argv);
  QApplication::setQuitOnLastWindowClosed(false);
  // First: from here on the desktop's signals end the program through its own shut-down,
  // also while the start-up still runs or shows a box. A copy that hands over or only
  // prints ends by itself.
  sonelka::platform::TerminationSignals termination;

  // argv as QApplication left it, without the toolkit's own options.
  const sonelka::CommandLine commandLine = sonelka::parseCommandLine(
      sonelka::commandLineArguments(argc, argv), sonelka::platform::currentDirectory());
  if (commandLine.help) {
    print(stdout, sonelka::commandLineHelp());
    return EXIT_SUCCESS;
  }
  if (commandLine.version) {
    print(stdout, sonelka::commandLineVersion());
    return EXIT_SUCCESS;
  }
  for (const QString& complaint : commandLine.complaints)
    print(stderr, QStringLiteral("sonelka: ") + complaint + u'\n');

  // A second copy would overwrite the first one's settings at exit: hand over and end.
  using sonelka::platform::SingleInstance;
  SingleInstance instance(SingleInstance::defaultSocketPath());
  switch (instance.claim(sonelka::handOverMessage(commandLine))) {
    case SingleInstance::Role::First:
      break;
    case SingleInstance::Role::Handed:
      return EXIT_SUCCESS;
    case SingleInstance::Role::NoAnswer:
      return refuseStart(QStringLiteral("起動している SONELKA が応答しません。"), termination);
    case SingleInstance::Role::TooLarge:
      return refuseStart(QStringLiteral("パスが多すぎるため、起動している SONELKA に渡せません。"),
                         termination);
  }
  if (!sonelka::platform::japaneseFaceInstalled())
    print(stderr, QStringLiteral("sonelka: 日本語のフォントがないため、日本語の文字が四角で表示されます。"
                                 "fonts-ipafont-gothic などの日本語フォントを入れてください。\n"));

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
  const QMetaObject::Connection duringStartUp =
      QObject::connect(&termination, &sonelka::platform::TerminationSignals::terminationRequested, &app,
                       [&program] { program.becomeUnattended(); });
  sonelka::StartUp(program);
  QObject::disconnect(duringStartUp);
  if (program.ended()) return EXIT_SUCCESS;
  sonelka::DesktopSession session(program, instance, termination);
  if (program.Unattended) session.endForDesktop();
  session.open(commandLine);
  return QApplication::exec();
}
