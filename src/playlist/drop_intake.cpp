#include "playlist/drop_intake.h"

#include <QDir>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/uri_list.h"
#include "platform/toolkit/folder_list.h"
#include "playback/entry_match.h"
#include "playlist/folder_chooser.h"
#include "playlist/folder_engine.h"
#include "playlist/playlist.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "program/track_formats.h"

namespace sonelka {

namespace {

// The option is asked only for a name it decides on.
bool isTrackFile(Program& program, const QString& path) {
  return isWaveFileName(path) || (isOtherFormatFileName(path) && program.options.OtherFormats);
}

// The folder of a file path, without a trailing "/" unless it is the root.
QString folderOf(const QString& path) {
  // Both a file in the root (slash at 0) and a path without a slash (-1) give "/".
  const qsizetype slash = path.lastIndexOf(u'/');
  return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

// While the chooser is visible it takes the folder (and lists it through its own
// change handling); else the playlist does.
void showDroppedFolder(Program& program, const QString& folder) {
  // Null while the playlist is not loaded; with the chooser hidden as well, the drop changes
  // nothing.
  const PlaylistWindow* playlist = program.loadedForm<PlaylistWindow>();
  if (program.IsFormVisible(FolderChooser::kFormName())) {
    platform::FolderList& dir1 = *program.form<FolderChooser>().Dir1;
    // Read before setPath, after which the comparison could no longer tell whether the folder was
    // already there.
    const bool shownAlready = dir1.path() == folder;
    dir1.setPath(folder);
    // The chooser already showed it while the playlist moved on (its history menu).
    if (shownAlready && playlist != nullptr && playlist->Caption() != folder) ChangeFolder(program, folder);
  } else if (playlist != nullptr) {
    ChangeFolder(program, folder);
  }
}

}  // namespace

void AcceptDrop(Program& program, const QMimeData& data) {
  for (const QString& dropped : platform::droppedFilePaths(data)) {
    const QString path = platform::resolveCaseInsensitive(QDir::cleanPath(dropped));
    if (path.isEmpty()) continue;
    if (platform::isFolder(path)) {
      showDroppedFolder(program, path);
      return;
    }
    if (!platform::isRegularFile(path) || !isTrackFile(program, path)) continue;
    showDroppedFolder(program, folderOf(path));
    SelectDroppedFile(program, platform::displayPath(platform::fileNamePart(path)));
    return;
  }
}

void SelectDroppedFile(Program& program, const QString& name) {
  if (program.loadedForm<PlaylistWindow>() == nullptr) return;
  Playlist& playlist = Playlist::of(program);
  const int match = findEntry(
      playlist.count(), [&playlist](int i) { return playlist.name(i); }, name);
  if (match >= 0) playlist.setCurrent(match);
}

}  // namespace sonelka
