#include "playlist/folder_engine.h"

#include <QAction>
#include <algorithm>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/shell_link.h"
#include "platform/files/text_codec.h"
#include "platform/files/text_trim.h"
#include "platform/toolkit/list_box.h"
#include "playback/entry_match.h"
#include "playlist/playlist_window.h"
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

void restoreSelection(Program& program, platform::ListBox& names, const QString& folder) {
  const QString selectionFile =
      platform::withTrailingSlash(CacheMirrorPath(program, folder)) + kSelectionFileName;
  bool matched = false;
  if (platform::isFile(selectionFile)) {
    program.ListBusy = true;
    QList<bool> selected = names.selectedFlags();
    QStringList shown;
    shown.reserve(names.count());
    for (int i = 0; i < names.count(); ++i) shown << names.text(i);
    EntryIndex entries(shown);
    const std::optional<QByteArray> bytes = platform::readFile(selectionFile);
    for (const QString& line : platform::decodeLines(bytes.value_or(QByteArray()))) {
      const int entry = entries.find(line);
      if (entry < 0) continue;
      selected[entry] = true;
      matched = true;
    }
    names.setSelectedFlags(selected);
    program.ListBusy = false;
  }
  if (matched) {
    const int first = static_cast<int>(names.selectedFlags().indexOf(true));
    names.setListIndex(first);
    names.setTopIndex(first);
    return;
  }
  const PlaylistWindow& playlist = program.form<PlaylistWindow>();
  if (playlist.MN_Repeat_ALL->isChecked() && names.count() > 0) {
    names.setListIndex(0);
    names.setTopIndex(0);
    names.setSelected(0, true);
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
  PlaylistWindow& playlist = program.form<PlaylistWindow>();
  if (!found) {
    // There but unreadable (permissions, a failing disk). The user is told; a start
    // folder stays the playlist's folder, so the exit does not forget it.
    if (playlist.Caption().isEmpty()) playlist.setCaption(scanned);
    program.dialogs().messageBox(platform::displayPath(scanned) +
                                 QStringLiteral("\r\nこのフォルダを読み込めません。"));
    return;
  }

  platform::ListBox& names = *playlist.LST_DspFileName;
  platform::ListBox& paths = *playlist.LST_FullPass;
  playlist.setCaption(platform::trimSpaces(scanned).toString());
  program.ListBusy = true;
  names.clear();

  // Sorted and paired here, then handed to the lists in one go: far cheaper than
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
  names.addItems(std::move(shownNames));
  paths.clear();
  paths.addItems(std::move(playablePaths));
  program.ListBusy = false;
  restoreSelection(program, names, scanned);
}

void SaveFolderSelection(Program& program) {
  PlaylistWindow& playlist = program.form<PlaylistWindow>();
  const QString folder = platform::trimSpaces(playlist.Caption()).toString();
  if (folder.isEmpty()) return;
  QString mirror = CacheMirrorPath(program, folder);
  const platform::ListBox& names = *playlist.LST_DspFileName;
  // A name that cannot be one line of the file is not remembered (it would come back
  // as two other names).
  QStringList selected;
  for (int i = 0; i < names.count(); ++i) {
    if (names.selected(i) && platform::fitsOnOneLine(names.text(i))) selected << names.text(i);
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
