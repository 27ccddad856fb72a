#pragma once
// The playlist as the windows below it see it: its entries, the current entry, the
// selection and the repeat mode, and the few changes the player and the command key
// make. The playlist (one floor above the player) implements it and the program holds
// it, so the player asks the playlist without including it. UI thread only.

#include <QList>
#include <QString>

namespace sonelka {

// The playlist's Repeat menu: all files, this one file, the selected files, or none.
enum class RepeatMode { None, All, One, Selected };

class PlaylistState {
 public:
  virtual ~PlaylistState() = default;

  // The entries in the order shown: sorted without regard to case.
  virtual int count() const = 0;
  // An entry's name as shown, and the full path that plays it; "" out of range.
  virtual QString name(int entry) const = 0;
  virtual QString path(int entry) const = 0;
  // -1 for none.
  virtual int current() const = 0;
  // One flag for each entry.
  virtual const QList<bool>& selectedFlags() const = 0;
  virtual int selectedCount() const = 0;
  virtual RepeatMode repeatMode() const = 0;

  // A change of the current entry or of a selected flag is taken as a click on the
  // list, which may load the entry; a call that changes nothing, or names no entry, does
  // nothing. setSelectedFlags takes one flag for each entry.
  virtual void setCurrent(int entry) = 0;
  virtual void setSelected(int entry, bool on) = 0;
  virtual void setSelectedFlags(const QList<bool>& flags) = 0;
  // The list shows entry at its top.
  virtual void showAtTop(int entry) = 0;
};

}  // namespace sonelka
