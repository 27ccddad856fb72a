#include "app/startup.h"

#include <functional>

#include "app/migration.h"
#include "app/shutdown.h"
#include "companion/now_playing_popup.h"
#include "companion/picture_window.h"
#include "companion/text_recovery.h"
#include "companion/text_window.h"
#include "options/options_dialog.h"
#include "platform/files/file_system.h"
#include "platform/files/numeric_text.h"
#include "platform/files/text_trim.h"
#include "platform/toolkit/list_box.h"
#include "playback/player.h"
#include "playback/player_window.h"
#include "playlist/drop_intake.h"
#include "playlist/folder_chooser.h"
#include "playlist/playlist.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "program/setting_keys.h"
#include "volume/volume_memory.h"
#include "volume/volume_window.h"

namespace sonelka {

namespace {

// The playlist shows for any value but a numeric 0; the other windows only for -1.
bool playlistShown(const QString& value) {
  // A value that is no whole number gives no result and so counts as shown: "0" hides the
  // playlist, while "-1", "1" and "abc" show it.
  const std::optional<long long> whole = platform::toWholeNumber(value);
  return !(whole && *whole == 0);
}

// The opposite default to the playlist's: a value that is missing or no number keeps the window
// hidden.
bool otherWindowShown(const QString& value) {
  const std::optional<long long> whole = platform::toWholeNumber(value);
  return whole && *whole == -1;
}

void ensureFolder(const QString& path) {
  if (!platform::pathExists(path)) platform::makeFolder(path);
}

// The window is loaded even when it stays hidden, so its load step runs either way.
template <class W>
void showOrLoad(Program& program, bool show) {
  W& window = program.form<W>();
  if (show) window.show();
}

void showVolumeWindowAtStart(Program& program) {
  if (program.options.VolumeUse == VolumeMode::None) return;
  if (!program.settingsFileExists()) return;
  if (platform::trimSpaces(program.readOption(keys::kVolumeAuto)).compare(u"True", Qt::CaseInsensitive) != 0)
    return;
  VolumeWindow& volumeWindow = program.form<VolumeWindow>();
  // A master mode without a master control counts as no usable device too.
  if (program.volume.MixerUnavailable || program.volume.MasterVolumeUnavailable) {
    program.form<OptionsDialog>().show();
    return;
  }
  volumeWindow.show();
  RestoreTrackVolume(program);
}

// The start's first track may have brought the text window up in front, its caret
// blinking though nobody typed; the user starts from the playlist.
void focusThePlaylist(Program& program) {
  PlaylistWindow& playlist = program.form<PlaylistWindow>();
  if (!playlist.isVisible()) return;
  playlist.activateWindow();
  playlist.LST_DspFileName->setFocus();
}

}  // namespace

void StartUp(Program& program) {
  program.ShutDownStep = ShutDown;
  program.DropStep = AcceptDrop;
  program.PlaylistWindowStep = PlaylistWindow::showOrHide;
  auto playlist = std::make_unique<Playlist>();
  // A change of the selection is the list's Click, whoever made it and whether or not a
  // window shows the list.
  QObject::connect(playlist.get(), &Playlist::clicked, &program.player(), &Player::PlaylistClick);
  program.setPlaylist(std::move(playlist));
  const QString ownFolder = program.services().programFolder;
  program.ProgramFolder = ownFolder.isEmpty() ? platform::executableFolder() : ownFolder;
  program.ProgramFolderSlash = platform::withTrailingSlash(program.ProgramFolder);

  const platform::PlatformVersion version = program.services().platformVersion;
  QString dataFolder;
  if (version.platformId == 0) {
    program.dialogs().messageBox(QStringLiteral("Windows Ver3 Win32S では、動作できません。"));
    program.End();
    return;
  }
  if (version.platformId == 1 || (version.platformId == 2 && version.majorVersion < 4)) {
    dataFolder = program.ProgramFolder;
  } else {
    // A new account may not have its configuration folder yet.
    platform::makeFolderTree(platform::appDataFolder());
    dataFolder = platform::appDataFolder() + QStringLiteral("/tavur");
    ensureFolder(dataFolder);
    dataFolder += QStringLiteral("/sonelka");
    ensureFolder(dataFolder);
    program.DataFolder = dataFolder;
    MigrateOldData(program);
  }
  program.DataFolder = platform::withTrailingSlash(dataFolder);
  ensureFolder(program.DataFolder + keys::kListCacheFolderName);

  program.ListCacheFolder = program.DataFolder + keys::kListCacheFolderName + u'/';
  program.SettingsFilePath = program.DataFolder + keys::kSettingsFileName;
  program.HistoryFilePath = program.DataFolder + keys::kHistoryFileName;
  if (!platform::pathExists(program.HistoryFilePath)) {
    platform::createEmptyFile(program.HistoryFilePath);
  }

  program.ListBusy = false;
  bool showPlaylist = true, showChooser = false, showText = false, showPicture = false;
  if (program.settingsFileExists()) {
    showPlaylist = playlistShown(program.readOption(keys::kDirListShow));
    showChooser = otherWindowShown(program.readOption(keys::kDirInputShow));
    showText = otherWindowShown(program.readOption(keys::kTxtListShow));
    showPicture = otherWindowShown(program.readOption(keys::kGrpDspShow));
  } else {
    program.writeOption(keys::kDirListShow, QStringLiteral("-1"));
    program.writeOption(keys::kDirInputShow, QStringLiteral("0"));
    program.writeOption(keys::kTxtListShow, QStringLiteral("0"));
    program.writeOption(keys::kGrpDspShow, QStringLiteral("0"));
  }

  // A load step may end the program (an unusable start folder); nothing opens after that.
  const std::function<void()> steps[] = {
      [&] { program.form<OptionsDialog>(); },
      // Its load reads the last track's path, which the playlist's first click compares.
      [&] { program.form<PlayerWindow>(); },
      [&] { showOrLoad<PlaylistWindow>(program, showPlaylist); },
      [&] { showOrLoad<FolderChooser>(program, showChooser); },
      [&] { showOrLoad<TextWindow>(program, showText); },
      [&] { showOrLoad<PictureWindow>(program, showPicture); },
      [&] { program.form<NowPlayingPopup>(); },
      [&] { program.form<PlayerWindow>().show(); },
      [&] { showVolumeWindowAtStart(program); },
      [&] { focusThePlaylist(program); },
      [&] { ReportRecoveryCopies(program); },
  };
  for (const std::function<void()>& step : steps) {
    if (program.ended()) return;
    step();
  }
}

}  // namespace sonelka
