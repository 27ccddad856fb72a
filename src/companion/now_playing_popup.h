#pragma once
// The now-playing popup: a small frameless window that stays in front of all others.

#include "platform/toolkit/form.h"

namespace sonelka {

class Program;

class NowPlayingPopup : public platform::Form {
  Q_OBJECT
 public:
  static QString kFormName() { return QStringLiteral("Popup_Wave_Start"); }
  explicit NowPlayingPopup(Program& program);
};

}  // namespace sonelka
