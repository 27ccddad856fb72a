/*
 * Saves what the next start reads back, then takes the windows down and ends the program. The
 * order matters: the track's volume is saved while the track is still open, the window flags are
 * read before the first unload, and End comes last.
 */
#include "app/shutdown.h"

#include "companion/picture_window.h"
#include "companion/text_window.h"
#include "platform/files/numeric_text.h"
#include "playback/player_window.h"
#include "playlist/folder_chooser.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "program/setting_keys.h"
#include "volume/volume_device.h"
#include "volume/volume_memory.h"
#include "volume/volume_window.h"

namespace sonelka {

void ShutDown(Program& program) {
  // The open track keeps the volume it was left at, as the next track's load would
  // remember it: the next start plays it so.
  if (program.options.VolumeUse != VolumeMode::None) SaveTrackVolume(program);
  program.transport().command(QStringLiteral("Close"));
  const PlayerWindow& player = program.form<PlayerWindow>();
  program.writeOption(keys::kPlayerTop, platform::formatMeasure(player.Top()));
  program.writeOption(keys::kPlayerLeft, platform::formatMeasure(player.Left()));

  // Read before the unloads below, since a window already unloaded would be saved as hidden.
  const bool playlistVisible = program.IsFormVisible(QStringLiteral("dirlist"));
  const bool chooserVisible = program.IsFormVisible(QStringLiteral("DirInput"));
  const bool textVisible = program.IsFormVisible(QStringLiteral("TxtList"));
  const bool pictureVisible = program.IsFormVisible(QStringLiteral("GrpDsp"));
  // StartUp shows the chooser, text and picture windows only for -1, and hides the playlist only
  // for 0.
  const auto flag = [](bool visible) { return visible ? QStringLiteral("-1") : QStringLiteral("0"); };
  program.writeOption(keys::kDirListShow, flag(playlistVisible));
  program.writeOption(keys::kDirInputShow, flag(chooserVisible));
  program.writeOption(keys::kTxtListShow, flag(textVisible));
  program.writeOption(keys::kGrpDspShow, flag(pictureVisible));

  if (pictureVisible) program.form<PictureWindow>().unload();
  if (textVisible) program.form<TextWindow>().unload();
  if (playlistVisible) program.form<PlaylistWindow>().unload();
  if (chooserVisible) program.form<FolderChooser>().unload();
  // Goes by loaded, not by showing, so a hidden volume window gives the system volume back too.
  // This must stay after SaveTrackVolume, or the track could be saved with the restored volume.
  if (auto* volumeWindow = program.loadedForm<VolumeWindow>()) {
    RestoreStartingVolume(program);
    volumeWindow->unload();
  }
  program.End();
}

}  // namespace sonelka
