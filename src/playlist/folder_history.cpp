#include "playlist/folder_history.h"

#include <QAction>
#include <QStringList>
#include <algorithm>
#include <climits>
#include <limits>

#include "platform/files/file_system.h"
#include "platform/files/numeric_text.h"
#include "platform/files/text_codec.h"
#include "platform/files/text_trim.h"
#include "playlist/playlist.h"
#include "program/history_slots.h"
#include "program/program.h"

namespace sonelka {

namespace {

// A path longer than this names no folder.
constexpr qsizetype kMaxHistoryLineBytes = PATH_MAX;
// However much junk came into the file, a folder line after it is still read.
constexpr qint64 kMaxHistoryBytes = std::numeric_limits<qint64>::max();

}  // namespace

QString historyFolder(const QAction* item) { return item->data().toString(); }

// A folder "R&B" is captioned "R&&B", so the folder is read back from the data and not from the
// text.
void setHistoryFolder(QAction* item, const QString& folder) {
  item->setData(folder);
  QString caption = folder;
  item->setText(caption.replace(u'&', QStringLiteral("&&")));
}

void LoadFolderHistory(Program& program) {
  Playlist& playlist = Playlist::of(program);
  const std::optional<platform::Fixed4> limit = platform::parseNumber(program.options.DirHistoryMax);
  QStringList taken;
  const auto full = [&] {
    return taken.size() >= kHistorySlots ||
           (limit && static_cast<platform::Fixed4>(taken.size()) * platform::kFixed4One >= *limit);
  };
  if (full()) {
    playlist.setHistory(taken);
    return;
  }
  // Reading stops once the list is full; a line is looked up on disk only when it
  // would be taken, so a huge file of repeated lines costs no disk access.
  platform::readLines(
      program.HistoryFilePath, kMaxHistoryLineBytes, kMaxHistoryBytes, [&](const QString& rawLine) {
        const QString line = platform::trimSpaces(rawLine).toString();
        if (line.isEmpty() || taken.contains(line, Qt::CaseInsensitive) || !platform::isFolder(line))
          return true;
        taken << line;
        return !full();
      });
  playlist.setHistory(taken);
}

void SaveFolderHistory(Program& program) {
  platform::writeFileAtomic(program.HistoryFilePath,
                            platform::encodeEntryLines(Playlist::of(program).history()));
}

void AddFolderHistory(Program& program, const QString& folder) {
  Playlist& playlist = Playlist::of(program);
  QStringList folders = playlist.history();
  folders.removeIf([&folder](const QString& kept) { return kept.compare(folder, Qt::CaseInsensitive) == 0; });
  const std::optional<long long> limit = platform::toWholeNumber(program.options.DirHistoryMax);
  const int highest = limit ? static_cast<int>(std::min<long long>(*limit - 1, kHistorySlots - 1)) : 16;
  // A history already at its size loses its oldest folder to the new one.
  const bool grows = folders.size() - 1 < highest;
  folders.prepend(folder);
  if (!grows) folders.removeLast();
  playlist.setHistory(folders.mid(0, std::max(highest + 1, 0)));
}

}  // namespace sonelka
