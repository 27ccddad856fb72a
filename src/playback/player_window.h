#pragma once
// The player window frmWave, the program's main window: the transport's buttons, the
// position bar and time label, and the toggles for the playlist, text and picture
// windows. It shows what the player (playback/player.h) says and hands it the user's
// moves of the bar; closing it ends the program.

#include "platform/audio/transport.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/time_label.h"

class QPushButton;
class QScrollBar;

namespace sonelka {

class Program;
struct PositionBarScale;

class PlayerWindow : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("frmWave"); }
  explicit PlayerWindow(Program& program);

  QPushButton* CMD_DIRLIST;
  QPushButton* CMD_Text;
  QPushButton* CMD_Graphic;
  QScrollBar* hsbWave;
  platform::TimeLabel* lblWaveSec;
  QWidget* mciWave;

  // The player's transport control; referring to it loads the player window.
  platform::Transport& mci() const;

  // The time label's text, "elapsed/length".
  void showTimeText(const QString& text);

  static void setBold(QPushButton* button, bool bold);
  static bool isBold(const QPushButton* button);

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void hsbWave_Scroll(int thumbValue);
  void hsbWave_Change();
  void CMD_DIRLIST_Click();
  void CMD_Text_Click();
  void CMD_Graphic_Click();

  void fitTimeLabel();
  void showBarValue(int value, bool following);
  void showBarScale(const PositionBarScale& scale);

  Program& program_;
  int designWidth_ = 0;
  int designHeight_ = 0;
};

}  // namespace sonelka
