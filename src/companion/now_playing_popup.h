#pragma once
// The now-playing popup Popup_Wave_Start: a small frameless window in front of all
// others that shows the track's name when it starts, for the seconds the options say.
// It never takes the keyboard focus, so typing elsewhere goes on undisturbed.

#include "platform/toolkit/form.h"

class QLabel;
class QTimer;

namespace sonelka {

class Program;

class NowPlayingPopup : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("Popup_Wave_Start"); }
  explicit NowPlayingPopup(Program& program);

  QLabel* LBL_MSG;
  QTimer* Timer1;

  // keptClear: the window the popup must not cover.
  void ShowNowPlayingPopup(platform::Form& keptClear);

 private:
  void Timer1_Timer();

  Program& program_;
};

}  // namespace sonelka
