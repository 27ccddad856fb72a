/*
 * Matches names in two ranks, exact spelling before a match that ignores case. findEntry does it
 * in one scan, findTrackEntry runs that scan over the playlist's file names, and EntryIndex keeps
 * hash tables for many lookups over one list.
 */
#include "playback/entry_match.h"

#include "platform/files/file_system.h"
#include "program/playlist_state.h"

namespace sonelka {

int findEntry(int count, const std::function<QString(int)>& nameAt, const QString& wanted, SearchFrom from,
              const std::function<bool(int)>& accepts) {
  int firstFolded = -1;
  for (int step = 0; step < count; ++step) {
    const int index = from == SearchFrom::Top ? step : count - 1 - step;
    const QString name = nameAt(index);
    if (name == wanted) {
      if (!accepts || accepts(index)) return index;
    } else if (firstFolded < 0 && name.compare(wanted, Qt::CaseInsensitive) == 0 &&
               (!accepts || accepts(index))) {
      // Only a fallback, since a later exact match still wins: a.wav wanted among A.wav, a.wav
      // gives 1 from the top, or 0 if accepts refuses entry 1 but takes entry 0.
      firstFolded = index;
    }
  }
  return firstFolded;
}

int findTrackEntry(const PlaylistState& playlist, const QString& openPath, SearchFrom from) {
  if (!platform::isFile(openPath)) return -1;
  // Names first, so a long list costs few file look-ups.
  return findEntry(
      playlist.count(), [&](int i) { return platform::fileNamePart(playlist.path(i)); },
      platform::fileNamePart(openPath), from, [&](int i) { return platform::isFile(playlist.path(i)); });
}

EntryIndex::EntryIndex(const QStringList& names) : names_(names) {
  exact_.reserve(names.size());
  // Inserting a key again replaces its value, so going backwards leaves the lowest index: equal
  // names at 0 and 3 give 0.
  for (int i = static_cast<int>(names.size()) - 1; i >= 0; --i) exact_.insert(names[i], i);
}

int EntryIndex::find(const QString& wanted) {
  if (const auto exact = exact_.constFind(wanted); exact != exact_.constEnd()) return *exact;
  if (!foldedMade_) {
    folded_.reserve(names_.size());
    for (int i = static_cast<int>(names_.size()) - 1; i >= 0; --i)
      folded_.insert(names_[i].toCaseFolded(), i);
    foldedMade_ = true;
  }
  return folded_.value(wanted.toCaseFolded(), -1);
}

}  // namespace sonelka
