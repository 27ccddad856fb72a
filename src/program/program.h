#pragma once
// The program's shared state and services, handed to every window. Nothing of it is
// global, so a test can start a whole program in a temporary folder and drop it.

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>
#include <optional>

#include "platform/audio/mixer.h"
#include "platform/audio/transport.h"
#include "platform/files/ini_file.h"
#include "platform/files/platform_version.h"
#include "platform/toolkit/dialogs.h"
#include "platform/toolkit/form_registry.h"
#include "platform/toolkit/unattended_dialogs.h"
#include "program/companion_signals.h"
#include "program/option_signals.h"
#include "program/options.h"
#include "program/playlist_state.h"
#include "program/volume_state.h"

class QMimeData;

namespace sonelka {

class Player;

struct ProgramServices {
  std::unique_ptr<platform::Dialogs> dialogs;
  std::unique_ptr<platform::Transport> transport;
  // Declared after the transport it may use, so it goes first; unset: no volumes.
  std::unique_ptr<platform::Mixer> mixer;
  platform::PlatformVersion platformVersion = platform::currentPlatformVersion();
  QString programFolder;  // empty: the running executable's folder
  // The font families the options dialog offers; unset: the system's.
  std::optional<QStringList> fontFamilies;
  // Runs a shell script and waits; unset: /bin/sh.
  std::function<int(const QString&)> runScript;
  // The mount table the chooser's drives come from; unset: the system's.
  std::function<QByteArray()> mountTable;
};

class Program {
 public:
  explicit Program(ProgramServices services);
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Paths fixed by the start-up; folders end with "/".
  QString ProgramFolder, ProgramFolderSlash;
  QString DataFolder, ListCacheFolder, SettingsFilePath, HistoryFilePath;

  bool ListBusy = false;
  QString CurrentWavePath, TrackLengthText;
  QString CurrentTextPath, CurrentImagePath, LastCompanionWindow;
  bool TextModified = false, TextTooLarge = false;
  // The save question of the companion text is up (with what follows its answer).
  bool SaveQuestionOpen = false;
  VolumeDeviceState volume;
  Options options;
  // The folder the chooser last showed on each of its drives in this run.
  QHash<QString, QString> LastFolderOfDrive;
  // The selection Ctrl+A remembered, to give back on the next press.
  QStringList SavedSelectionNames;
  QList<bool> SavedSelectionFlags;

  // Set while the desktop ends the program: nobody can answer a box then.
  bool Unattended = false;
  // Sets Unattended; the boxes open now close with their defaults, so whoever asked
  // goes on as it would unattended.
  void becomeUnattended();
  // A box is open: the code that asked is still waiting for its answer.
  bool boxOpen() const { return services_.dialogs->boxOpen(); }

  // The program's last code, run by the player window's unload. The start-up hands it
  // in, so the player does not include the top of the program; unset: nothing runs.
  std::function<void(Program&)> ShutDownStep;
  // What a drop of files on any window does, handed in by the start-up as ShutDownStep
  // is (see program/drop_route.h); unset: a drop does nothing.
  std::function<void(Program&, const QMimeData&)> DropStep;
  // Shows (true) or hides the playlist window, for the player's Dir List button; handed
  // in by the start-up too; unset: nothing happens.
  std::function<void(Program&, bool)> PlaylistWindowStep;

  // The one playlist. Its type lives above the windows that ask it, so the start-up
  // hands it in before any window loads.
  PlaylistState& playlist() { return *playlist_; }
  void setPlaylist(std::unique_ptr<PlaylistState> playlist) { playlist_ = std::move(playlist); }

  platform::Dialogs& dialogs() { return Unattended ? unattendedDialogs_ : *services_.dialogs; }
  platform::Transport& transport() { return *services_.transport; }
  platform::Mixer* mixer() { return services_.mixer.get(); }
  platform::FormRegistry& forms() { return forms_; }
  CompanionSignals& companionSignals() { return companionSignals_; }
  OptionSignals& optionSignals() { return optionSignals_; }
  const ProgramServices& services() const { return services_; }

  // The player's playing rules (playback/player.h), made when first referred to. A
  // template, so that this floor names nothing of the floors above it.
  template <class P = Player>
  P& player() {
    if (!player_) player_ = std::make_unique<P>(*this);
    return static_cast<P&>(*player_);
  }

  // The window of type W; referring to it loads it when it is not loaded.
  template <class W>
  W& form() {
    if (platform::Form* loaded = forms_.find(W::kFormName())) return *static_cast<W*>(loaded);
    auto* window = new W(*this);
    forms_.load(window);
    return *window;
  }
  // The window of type W when it is loaded, else nullptr; never loads it.
  template <class W>
  W* loadedForm() const {
    return static_cast<W*>(forms_.find(W::kFormName()));
  }

  bool IsFormLoaded(const QString& name) const { return forms_.isLoaded(name); }
  bool IsFormVisible(const QString& name) const { return forms_.isVisible(name); }

  // Section "OPTIONS" of the settings file.
  QString readOption(const QString& key) const;
  bool writeOption(const QString& key, const QString& value);
  bool settingsFileExists() const;

  // Ends the program: every window goes without its unload step.
  void End();
  bool ended() const { return ended_; }

 private:
  ProgramServices services_;
  CompanionSignals companionSignals_;        // before the windows, so it outlives them
  OptionSignals optionSignals_;              // the same
  std::unique_ptr<PlaylistState> playlist_;  // the same
  std::unique_ptr<QObject> player_;          // the same
  platform::FormRegistry forms_;
  platform::UnattendedDialogs unattendedDialogs_;
  bool ended_ = false;
  mutable platform::IniCache settingsCache_;  // readOption is const; the cache is not state
};

}  // namespace sonelka
