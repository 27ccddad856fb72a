#pragma once
// The folder chooser DirInput: browsing lists each folder in the playlist at once;
// "Dir Change Close" keeps the folder and puts it in the history, "Cancel Close" goes
// back to the folder the playlist showed when the chooser opened. Not modal. Its close
// box really unloads it.

#include <QString>

#include "platform/toolkit/form.h"
#include "platform/toolkit/placement.h"

class QPushButton;

namespace sonelka {

namespace platform {
class DriveList;
class FolderList;
}  // namespace platform
class Program;

class FolderChooser : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("DirInput"); }
  explicit FolderChooser(Program& program);

  QPushButton* CMD_GO;
  QPushButton* CMD_CAN;
  platform::DriveList* Drive1;
  platform::FolderList* Dir1;

  // The playlist folder when the chooser was loaded or opened; "Cancel Close" returns to it.
  QString FolderBeforeChooser;

 protected:
  void Form_Load() override;
  void Form_Resize() override;
  void Form_Unload(bool& cancel) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void Drive1_Change();
  void Dir1_Change();
  void CMD_GO_Click();
  void CMD_CAN_Click();

  QString startFolderWithoutPlaylist();

  Program& program_;
  int dirWidthMargin_ = 0;
  int dirHeightMargin_ = 0;
  int driveWidthMargin_ = 0;
  int changesRunning_ = 0;
};

}  // namespace sonelka
