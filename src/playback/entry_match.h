#pragma once
// Finding a playlist entry by name. Linux names are case-sensitive, yet a folder may hold
// names that differ in letter case alone, and names carried over from the old platform
// may differ from the files in case: the entry spelled exactly so wins, and one that
// differs only in case is taken only where there is none.

#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>

namespace sonelka {

class PlaylistState;

enum class SearchFrom { Top, Bottom };

// The entry whose name equals wanted, else the first whose name equals it ignoring case,
// searching from the top or the bottom; -1 when neither. nameAt gives entry i's name;
// accepts, when given, must hold as well for the entry taken (asked only of entries
// whose name matches).
int findEntry(int count, const std::function<QString(int)>& nameAt, const QString& wanted,
              SearchFrom from = SearchFrom::Top, const std::function<bool(int)>& accepts = {});

// The playlist's entry that plays the track at openPath: the file names of the paths
// are compared, and an entry or an open path whose file is gone matches nothing.
int findTrackEntry(const PlaylistState& playlist, const QString& openPath, SearchFrom from);

// The same lookup for many names over one fixed list, each in constant time. The
// case-folded names are made only when a name first has no exact entry, as a saved
// selection of a big folder mostly has.
class EntryIndex {
 public:
  explicit EntryIndex(const QStringList& names);
  int find(const QString& wanted);

 private:
  QStringList names_;
  QHash<QString, int> exact_;
  QHash<QString, int> folded_;
  bool foldedMade_ = false;
};

}  // namespace sonelka
