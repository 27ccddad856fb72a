#include "playlist/folder_engine.h"

#include <algorithm>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/shell_link.h"
#include "platform/files/text_codec.h"
#include "platform/files/text_trim.h"
#include "platform/toolkit/list_box.h"
#include "playback/entry_match.h"
#include "playlist/playlist.h"
#include "program/list_cache.h"
#include "program/program.h"
#include "program/track_formats.h"

namespace sonelka {

namespace {

bool hasSuffix(const QString& name, QStringView suffix) {
  return QStringView(name).endsWith(suffix, Qt::CaseInsensitive);
}

// The file to play for a shortcut, or "" when it leads to no existing track.
QString shortcutTrack(const QString& linkPath, bool otherFormats) {
  const QString target = platform::shellLinkTarget(linkPath);
  if (!isTrackFileName(target, otherFormats)) return {};
  const QString found = platform::resolveCaseInsensitive(target);
  return platform::isFile(found) ? found : QString();
}

void restoreSelection(Program& program, Playlist& playlist, const QString& folder) {
  const QString selectionFile =
      platform::withTrailingSlash(CacheMirrorPath(program, folder)) + kSelectionFileName;
  bool matched = false;
  if (platform::isFile(selectionFile)) {
    program.ListBusy = true;
    QList<bool> selected = playlist.selectedFlags();
    QStringList shown;
    shown.reserve(playlist.count());
    for (int i = 0; i < playlist.count(); ++i) shown << playlist.name(i);
    EntryIndex entries(shown);
    const std::optional<QByteArray> bytes = platform::readFile(selectionFile);
    for (const QString& line : platform::decodeLines(bytes.value_or(QByteArray()))) {
      const int entry = entries.find(line);
      if (entry < 0) continue;
      selected[entry] = true;
      matched = true;
    }
    playlist.setSelectedFlags(selected);
    program.ListBusy = false;
  }
  if (matched) {
    const int first = static_cast<int>(playlist.selectedFlags().indexOf(true));
    playlist.setCurrent(first);
    playlist.showAtTop(first);
    return;
  }
  if (playlist.repeatMode() == RepeatMode::All && playlist.count() > 0) {
    playlist.setCurrent(0);
    playlist.showAtTop(0);
    playlist.setSelected(0, true);
  }
}

}  // namespace

void ScanFolder(Program& program, const QString& folder) {
  QString scanned = platform::trimSpaces(folder).toString();
  if (scanned.isEmpty()) scanned = platform::currentDirectory();
  if (!platform::isFolder(scanned)) return;
  const QString prefix = platform::withTrailingSlash(scanned);
  // Shortcuts and tracks in one pass: the order of adding is lost in the sort anyway.
  const bool otherFormats = program.options.OtherFormats;
  std::optional<QStringList> found =
      platform::listFiles(prefix, QStringList{QStringLiteral("*.LNK")} + trackPatterns(otherFormats));
  Playlist& playlist = Playlist::of(program);
  if (!found) {
    // There but unreadable (permissions, a failing disk). The user is told; a start
    // folder stays the playlist's folder, so the exit does not forget it.
    if (playlist.folder().isEmpty()) playlist.setFolder(scanned);
    program.dialogs().messageBox(platform::displayPath(scanned) +
                                 QStringLiteral("\r\nこのフォルダを読み込めません。"));
    return;
  }

  playlist.setFolder(platform::trimSpaces(scanned).toString());
  program.ListBusy = true;

  // Sorted and paired here, then handed to the playlist in one go: far cheaper than
  // inserting thousands of entries one by one into a sorted list. A track's path shares
  // the folder and its name with the display list. A name that is no UTF-8 is shown
  // decoded as CP932, and played by its own bytes.
  QStringList shown;
  shown.reserve(found->size());
  for (const QString& name : std::as_const(*found)) shown << platform::displayPath(name);
  QList<platform::ListText> shownNames, playablePaths;
  shownNames.reserve(found->size());
  playablePaths.reserve(found->size());
  for (const qsizetype index : platform::ListBox::sortedOrder(shown)) {
    const QString& name = found->at(index);
    platform::ListText playable;
    if (hasSuffix(name, u".LNK")) {
      playable.tail = shortcutTrack(prefix + name, otherFormats);
    } else if (isTrackFileName(name, otherFormats)) {
      playable = {prefix, name};
    }
    if (playable.tail.isEmpty()) continue;
    shownNames << platform::ListText{{}, shown[index]};
    playablePaths << playable;
  }
  found.reset();
  shown.clear();
  playlist.setEntries(std::move(shownNames), std::move(playablePaths));
  program.ListBusy = false;
  restoreSelection(program, playlist, scanned);
}

void SaveFolderSelection(Program& program) {
  const Playlist& playlist = Playlist::of(program);
  const QString folder = platform::trimSpaces(playlist.folder()).toString();
  if (folder.isEmpty()) return;
  QString mirror = CacheMirrorPath(program, folder);
  // A name that cannot be one line of the file is not remembered (it would come back
  // as two other names).
  QStringList selected;
  for (int i = 0; i < playlist.count(); ++i) {
    if (playlist.selectedFlags()[i] && platform::fitsOnOneLine(playlist.name(i)))
      selected << playlist.name(i);
  }
  if (selected.size() <= 1) {
    ClearFolderSelection(program, mirror);
    return;
  }
  if (!EnsureFolderPath(program, mirror)) return;
  mirrorTree(program).writeFile(platform::withTrailingSlash(mirror) + kSelectionFileName,
                                platform::encodeEntryLines(selected));
}

void ClearFolderSelection(const Program& program, const QString& mirrorFolder) {
  const platform::OwnedTree tree = mirrorTree(program);
  if (!tree.isFolder(mirrorFolder)) return;
  const QString folder = platform::withTrailingSlash(mirrorFolder);
  if (tree.isFile(folder + kSelectionFileName)) tree.deleteFile(folder + kSelectionFileName);
  if (CountFolderEntries(program, folder) != 0) return;

  // Prune upwards; the data folder and everything above it always stay.
  const QString dataFolder = platform::withTrailingSlash(program.DataFolder);
  QString current = folder;
  while (current.size() > dataFolder.size() && current.startsWith(dataFolder)) {
    if (CountFolderEntries(program, current) != 0 || !tree.removeEmptyFolder(current)) return;
    current.chop(1);
    current = current.left(current.lastIndexOf(u'/') + 1);
  }
}

int CountFolderEntries(const Program& program, const QString& folder) {
  return mirrorTree(program).countEntries(folder);
}

void ChangeFolder(Program& program, const QString& folder) {
  SaveFolderSelection(program);
  ScanFolder(program, folder);
}

}  // namespace sonelka
