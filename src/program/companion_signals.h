#pragma once
// What a companion window tells the player: it came in front, or it went. The player
// bolds the window's button meanwhile; through signals, so that a companion window
// does not include the player.

#include <QObject>

namespace sonelka {

class CompanionSignals : public QObject {
  Q_OBJECT
 signals:
  // true when the window is activated, false when it unloads.
  void textWindowInFront(bool inFront);
  void pictureWindowInFront(bool inFront);
};

}  // namespace sonelka
