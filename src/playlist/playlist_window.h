#pragma once
// The playlist window dirlist: shows the program's playlist (the WAVE files of one
// folder, the selection for the "Selected files" mode, the repeat mode, the folder
// history in the File menu) and hands it the user's changes. Closing it only hides it.

#include <QList>
#include <QString>

#include "platform/toolkit/form.h"
#include "platform/toolkit/placement.h"
#include "program/playlist_state.h"

class QAction;
class QMenu;
class QMenuBar;

namespace sonelka {

namespace platform {
class ListBox;
}
class Playlist;
class Program;

class PlaylistWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("dirlist"); }
  explicit PlaylistWindow(Program& program);

  platform::ListBox* LST_DspFileName;

  QMenuBar* menuBar;
  QMenu* MN_FILE;
  QAction* MN_OPEN;
  QAction* MN_CLOSE;
  QAction* MN_END;
  QAction* MN_FILE_LINE01;
  QList<QAction*> MN_DIR_HISTORY;
  QMenu* MN_Repeat;
  QAction* MN_Repeat_ALL;
  QAction* MN_Repeat_ONE;
  QAction* MN_Repeat_SEL;
  QAction* MN_VOL;
  QAction* MN_OPT;
  QAction* MN_VER;

  // The playlist folder: the folder whose files are listed ("" before the first scan).
  QString Caption() const;

  // The player's Dir List button: the window loaded, then shown or hidden.
  static void showOrHide(Program& program, bool shown);

  void SavePlaylistSettings();

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void Form_Resize() override;
  void Form_Activate() override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void LST_DspFileName_DblClick();
  void LST_DspFileName_KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void MN_OPEN_Click();
  void MN_CLOSE_Click();
  void MN_END_Click();
  void MN_VOL_Click();
  void MN_OPT_Click();
  void frmOpt_OtherFormatsChanged();
  void MN_VER_Click();
  void MN_DIR_HISTORY_Click(int index);
  void repeatItemToggled(RepeatMode mode, bool checked);
  void takeListSelection();

  void showEntries();
  void showSelection();
  void showRepeatMode();
  void showHistory();

  QString startFolder();
  void readRepeatMode();
  void selectOpenTrack();
  void buildMenus();

  Program& program_;
  Playlist& playlist_;
  // The window is drawing the playlist: the list's and the menu's echoes are no user's.
  bool showing_ = false;
  int widthMargin_ = 0;
  int heightMargin_ = 0;
};

}  // namespace sonelka
