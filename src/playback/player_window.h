#pragma once
// The player window frmWave, the program's main window: the transport's buttons, the
// position bar and time label, and the toggles for the playlist, text and picture
// windows. It picks the next track when one ends; closing it ends the program.

#include "platform/audio/transport.h"
#include "platform/toolkit/form.h"
#include "platform/toolkit/time_label.h"
#include "playback/entry_match.h"

class QPushButton;
class QScrollBar;

namespace sonelka {

class Program;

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

  bool SeekArmed = false;
  bool SkipNextCompletion = false;
  // The loaded track's caption and the rest, waiting until the track is heard.
  QMetaObject::Connection pendingTrackShow;

  // The player's transport control; referring to it loads the player window.
  platform::Transport& mci() const;

  // Empties the player after a track could not be opened.
  void showNoTrack();
  // The time label's text, "elapsed/length".
  void showTimeText(const QString& text);

  // What media keys and the desktop's sound menu ask of the player, done the way the
  // window's own controls do it: a move of the position bar.
  void seekTo(qint64 milliseconds);
  // The open track played from milliseconds, also when it was stopped or paused.
  void playAt(qint64 milliseconds);

  static void setBold(QPushButton* button, bool bold);
  static bool isBold(const QPushButton* button);

 protected:
  void Form_Load() override;
  void Form_Unload(bool& cancel) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  void hsbWave_Scroll(int thumbValue);
  void hsbWave_Change();
  void mciWave_StatusUpdate();
  void mciWave_Done(int notifyCode);
  void mciWave_ButtonClick(platform::TransportButton button);
  void mciWave_ButtonActed(platform::TransportButton button);
  void mciWave_PrevClick();
  void mciWave_NextActed();
  void CMD_DIRLIST_Click();
  void CMD_Text_Click();
  void CMD_Graphic_Click();

  void fitTimeLabel();
  void seekToBar(int barValue);
  void playFrom(qint64 milliseconds);
  void showTimeLabel(qint64 milliseconds);
  // The end's rules: the save question, then the next entry by the repeat mode.
  void trackEnded();
  void advanceAfterTrack();
  // Makes entry the playlist's current (and, when select, selected) entry and plays it.
  void playEntry(int entry, bool select);
  int openTrackIndex(SearchFrom from) const;

  Program& program_;
  int designWidth_ = 0;
  int designHeight_ = 0;
};

}  // namespace sonelka
