/*
 * Holds the playlist's state and tells each change through a signal. Setters first drop values
 * that are out of range or change nothing, so a listener that hands back the value it was just
 * shown starts no loop. The flags, their count and the current entry belong to the entries and
 * start afresh with them. Repeat mode, folder and history change independently.
 */
#include "playlist/playlist.h"

#include <algorithm>

#include "platform/files/text_trim.h"
#include "program/program.h"

namespace sonelka {

namespace {

// An entry outside the list gives an empty string. With no head the stored tail is returned as it
// is, without building a new string.
QString joined(const QList<platform::ListText>& texts, int entry) {
  if (entry < 0 || entry >= texts.size()) return {};
  const platform::ListText& text = texts[entry];
  return text.head.isEmpty() ? text.tail : text.head + text.tail;
}

}  // namespace

Playlist& Playlist::of(Program& program) { return static_cast<Playlist&>(program.playlist()); }

QString Playlist::name(int entry) const { return joined(names_, entry); }

QString Playlist::path(int entry) const { return joined(paths_, entry); }

// -1 is accepted and means no current entry.
void Playlist::setCurrent(int entry) {
  if (entry < -1 || entry >= count() || entry == current_) return;
  current_ = entry;
  emitSelectionChanged();
}

void Playlist::setSelected(int entry, bool on) {
  if (entry < 0 || entry >= count() || selected_[entry] == on) return;
  selected_[entry] = on;
  selectedCount_ += on ? 1 : -1;
  emitSelectionChanged();
}

void Playlist::setSelectedFlags(const QList<bool>& flags) { setSelection(current_, flags); }

// The two halves are judged separately: flags of the wrong length are dropped while a valid
// current entry is still taken.
void Playlist::setSelection(int current, const QList<bool>& flags) {
  const bool currentTaken = current >= -1 && current < count() && current != current_;
  // An empty list has no flag to change (and Qt would compare two with memcmp on null).
  const bool flagsTaken = flags.size() == selected_.size() && !flags.isEmpty() && flags != selected_;
  if (currentTaken) current_ = current;
  if (flagsTaken) {
    selected_ = flags;
    selectedCount_ = static_cast<int>(std::count(flags.begin(), flags.end(), true));
  }
  if (currentTaken || flagsTaken) emitSelectionChanged();
}

void Playlist::emitSelectionChanged() {
  emit selectionChanged();
  emit clicked();
}

void Playlist::showAtTop(int entry) {
  if (entry >= 0 && entry < count()) emit topRequested(entry);
}

void Playlist::setEntries(QList<platform::ListText> names, QList<platform::ListText> paths) {
  names_ = std::move(names);
  paths_ = std::move(paths);
  // The flags must match the new names in length before entriesChanged, because listeners read
  // them at once.
  selected_ = QList<bool>(names_.size(), false);
  selectedCount_ = 0;
  current_ = -1;
  emit entriesChanged();
}

void Playlist::setFolder(const QString& folder) {
  // The first folder ever set keeps the missing start folder; only a later move to another folder
  // forgets it.
  if (folder != folder_ && !folder_.isEmpty()) missingStartFolder_.clear();
  if (folder == folder_) return;
  folder_ = folder;
  emit folderChanged();
}

void Playlist::setRepeatMode(RepeatMode mode) {
  if (mode == repeat_) return;
  repeat_ = mode;
  emit repeatModeChanged();
}

void Playlist::setHistory(const QStringList& folders) {
  if (folders == history_) return;
  history_ = folders;
  emit historyChanged();
}

QString repeatSetting(RepeatMode mode) {
  switch (mode) {
    case RepeatMode::All:
      return QStringLiteral("ALL");
    case RepeatMode::One:
      return QStringLiteral("ONE");
    case RepeatMode::Selected:
      return QStringLiteral("SEL");
    case RepeatMode::None:
      break;
  }
  return QStringLiteral("NO");
}

RepeatMode repeatModeOfSetting(const QString& stored) {
  const QStringView text = platform::trimSpaces(stored);
  if (text == u"NO" || text == u"0") return RepeatMode::None;
  if (text == u"ONE" || text == u"-1") return RepeatMode::One;
  if (text == u"SEL") return RepeatMode::Selected;
  return RepeatMode::All;
}

}  // namespace sonelka
