#include "playlist/folder_history.h"

#include <QAction>
#include <QStringList>
#include <climits>
#include <limits>

#include "platform/files/file_system.h"
#include "platform/files/numeric_text.h"
#include "platform/files/text_codec.h"
#include "platform/files/text_trim.h"
#include "playlist/playlist_window.h"
#include "program/program.h"

namespace sonelka {

namespace {

// A path longer than this names no folder.
constexpr qsizetype kMaxHistoryLineBytes = PATH_MAX;
// However much junk came into the file, a folder line after it is still read.
constexpr qint64 kMaxHistoryBytes = std::numeric_limits<qint64>::max();

QList<QAction*>& items(Program& program) { return program.form<PlaylistWindow>().MN_DIR_HISTORY; }

int lastVisible(const QList<QAction*>& entries) {
  int last = -1;
  while (last + 1 < entries.size() && entries[last + 1]->isVisible()) ++last;
  return last;
}

void clearSlot(QAction* item) {
  setHistoryFolder(item, QString());
  item->setVisible(false);
}

}  // namespace

QString historyFolder(const QAction* item) { return item->data().toString(); }

void setHistoryFolder(QAction* item, const QString& folder) {
  item->setData(folder);
  QString caption = folder;
  item->setText(caption.replace(u'&', QStringLiteral("&&")));
}

void LoadFolderHistory(Program& program) {
  QList<QAction*>& entries = items(program);
  for (QAction* item : entries) clearSlot(item);
  const std::optional<platform::Fixed4> limit = platform::parseNumber(program.options.DirHistoryMax);
  QStringList taken;
  const auto full = [&] {
    return taken.size() >= entries.size() ||
           (limit && static_cast<platform::Fixed4>(taken.size()) * platform::kFixed4One >= *limit);
  };
  if (full()) return;
  // Reading stops once the list is full; a line is looked up on disk only when it
  // would be taken, so a huge file of repeated lines costs no disk access.
  platform::readLines(
      program.HistoryFilePath, kMaxHistoryLineBytes, kMaxHistoryBytes, [&](const QString& rawLine) {
        const QString line = platform::trimSpaces(rawLine).toString();
        if (line.isEmpty() || taken.contains(line, Qt::CaseInsensitive) || !platform::isFolder(line))
          return true;
        setHistoryFolder(entries[taken.size()], line);
        entries[taken.size()]->setVisible(true);
        taken << line;
        return !full();
      });
}

void SaveFolderHistory(Program& program) {
  const QList<QAction*>& entries = items(program);
  QStringList folders;
  for (int i = 0; i <= lastVisible(entries); ++i) folders << historyFolder(entries[i]);
  platform::writeFileAtomic(program.HistoryFilePath, platform::encodeEntryLines(folders));
}

void AddFolderHistory(Program& program, const QString& folder) {
  QList<QAction*>& entries = items(program);
  int last = lastVisible(entries);
  for (int j = 0; j <= last;) {
    if (historyFolder(entries[j]).compare(folder, Qt::CaseInsensitive) != 0) {
      ++j;
      continue;
    }
    for (int k = j; k < last; ++k) setHistoryFolder(entries[k], historyFolder(entries[k + 1]));
    clearSlot(entries[last]);
    --last;
  }
  const std::optional<long long> limit = platform::toWholeNumber(program.options.DirHistoryMax);
  const int highest = limit ? static_cast<int>(std::min<long long>(*limit - 1, entries.size() - 1)) : 16;
  if (last < highest) {
    ++last;
    setHistoryFolder(entries[last], QString());
    entries[last]->setVisible(true);
  }
  for (int m = last; m >= 1; --m) setHistoryFolder(entries[m], historyFolder(entries[m - 1]));
  if (last >= 0) setHistoryFolder(entries[0], folder);
  for (int m = std::max(highest + 1, 0); m <= last; ++m) clearSlot(entries[m]);
}

}  // namespace sonelka
