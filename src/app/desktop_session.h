#pragma once
// The program's place in the desktop session: the paths a later start hands over, media
// keys and the sound menu, and the desktop ending the program (a signal or the end of the
// session), which runs the same shut-down as File > End.

#include <QObject>
#include <QTimer>

#include "app/command_line.h"
#include "app/media_controls.h"
#include "platform/desktop/media_player_service.h"
#include "platform/desktop/single_instance.h"
#include "platform/desktop/termination_signals.h"

namespace sonelka {

class Program;

class DesktopSession : public QObject {
  Q_OBJECT
 public:
  // instance: this copy's meeting place, already claimed as the first; termination: the
  // signal handlers, installed before the start-up.
  DesktopSession(Program& program, platform::SingleInstance& instance,
                 platform::TerminationSignals& termination);

  // Takes the command line's paths like a drop onto the playlist; with --play a WAVE
  // file taken that way also plays.
  void open(const CommandLine& commandLine);
  // The shut-down of File > End, with nobody there to answer a question. Boxes that are
  // up close with their defaults; the shut-down waits until their callers have returned.
  void endForDesktop();

  platform::MediaPlayerService& mediaService() { return mediaService_; }

 private:
  void takeHandOver(const QStringList& message);
  void shutDown();

  Program& program_;
  ProgramMediaControls controls_;
  platform::MediaPlayerService mediaService_;
  QTimer publishSoon_;
  bool ending_ = false;
};

}  // namespace sonelka
