#pragma once
// The playlist without its window: the folder whose tracks are listed, the entries in
// the order shown, the current entry, the selection for the "Selected files" mode, the
// repeat mode and the folder history. The playlist window shows it and hands it the
// user's changes; every change is told through a signal, the selection's once for each
// change, as a list box's Click is.

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include "platform/toolkit/list_box_model.h"
#include "program/playlist_state.h"

namespace sonelka {

class Program;

class Playlist : public QObject, public PlaylistState {
  Q_OBJECT
 public:
  // The program's one playlist; only this floor knows its type.
  static Playlist& of(Program& program);

  int count() const override { return static_cast<int>(names_.size()); }
  QString name(int entry) const override;
  QString path(int entry) const override;
  int current() const override { return current_; }
  const QList<bool>& selectedFlags() const override { return selected_; }
  int selectedCount() const override { return selectedCount_; }
  RepeatMode repeatMode() const override { return repeat_; }

  void setCurrent(int entry) override;
  void setSelected(int entry, bool on) override;
  void setSelectedFlags(const QList<bool>& flags) override;
  void showAtTop(int entry) override;
  // A user's change of both at once: one change told.
  void setSelection(int current, const QList<bool>& flags);

  // Names as shown and the paths that play them, pair by pair, in the order shown. The
  // texts are shared with whoever shows them, so a big folder is not held twice.
  const QList<platform::ListText>& shownNames() const { return names_; }
  // Replaces the entries: none current, none selected.
  void setEntries(QList<platform::ListText> names, QList<platform::ListText> paths);

  // The playlist folder: the folder whose files are listed ("" before the first scan).
  QString folder() const { return folder_; }
  void setFolder(const QString& folder);
  // A saved start folder that was not there (an unplugged disk): it is saved again at
  // exit until another folder is shown, so the next start finds it once it is back.
  QString missingStartFolder() const { return missingStartFolder_; }
  void setMissingStartFolder(const QString& folder) { missingStartFolder_ = folder; }
  // The folder the settings keep for the next start.
  QString folderToSave() const { return missingStartFolder_.isEmpty() ? folder_ : missingStartFolder_; }

  void setRepeatMode(RepeatMode mode);

  // The history's folders, newest first.
  const QStringList& history() const { return history_; }
  void setHistory(const QStringList& folders);

 signals:
  void entriesChanged();
  // The current entry or a selected flag changed.
  void selectionChanged();
  // Told after each selectionChanged, once what shows the playlist shows the change: the
  // list's Click, which the player's click rule answers with or without a window.
  void clicked();
  void topRequested(int entry);
  void folderChanged();
  void repeatModeChanged();
  void historyChanged();

 private:
  void emitSelectionChanged();

  QList<platform::ListText> names_, paths_;
  QList<bool> selected_;
  int selectedCount_ = 0;
  int current_ = -1;
  RepeatMode repeat_ = RepeatMode::All;
  QString folder_, missingStartFolder_;
  QStringList history_;
};

// The Repeat key's text: "ALL", "ONE", "SEL" or "NO"; and its reading, where "0" also
// means none, "-1" one file, and anything else all files.
QString repeatSetting(RepeatMode mode);
RepeatMode repeatModeOfSetting(const QString& stored);

}  // namespace sonelka
