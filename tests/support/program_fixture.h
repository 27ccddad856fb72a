#pragma once
// A whole program in a temporary XDG_CONFIG_HOME, with scripted dialogs and transport.
// Tests arrange files first, then start() runs the real start-up.

#include <QHash>
#include <QString>
#include <functional>
#include <memory>

#include "fakes/scripted_dialogs.h"
#include "fakes/scripted_mixer.h"
#include "fakes/scripted_transport.h"
#include "program/program.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka::testing {

class ProgramFixture {
 public:
  ProgramFixture();
  ~ProgramFixture();

  TempConfigHome home;
  TempFolder files;  // music folders and the program folder live here
  QString programFolder;
  platform::PlatformVersion platformVersion;
  std::optional<QStringList> fontFamilies;
  // Answers for the Yes/No boxes of the next start, in order.
  QList<platform::MsgAnswer> answers;
  // Open errors the transport of the next start gives, by path.
  QHash<QString, int> openErrors;
  // The length of every track the transport of the next start opens; unset: its default.
  std::optional<qint64> trackLength;
  // The mount table the chooser reads its drives from; unset: the system's.
  std::optional<QByteArray> mountTable;
  // The mixer the next start gets a copy of.
  ScriptedMixer mixerSetup;
  // Runs inside the first box of the next start, as an event that comes while it is up.
  std::function<void(Program&)> whileFirstBoxOpen;

  // Runs StartUp on a new Program.
  Program& start();
  // Ends the running program the way the user does: the player's close box.
  void closePlayer();

  Program& program() { return *program_; }
  ScriptedDialogs& dialogs() { return *dialogs_; }
  ScriptedTransport& transport() { return *transport_; }
  ScriptedMixer& mixer() { return *mixer_; }

  // A folder holding files of these names (empty files), for the playlist.
  QString makeMusicFolder(const QString& name, const QStringList& fileNames);
  // Writes a settings file holding key=value lines in section OPTIONS.
  void writeSettings(const QStringList& lines);
  QString setting(const QString& key) const;

 private:
  std::unique_ptr<Program> program_;
  ScriptedDialogs* dialogs_ = nullptr;
  ScriptedTransport* transport_ = nullptr;
  ScriptedMixer* mixer_ = nullptr;
};

}  // namespace sonelka::testing
