#pragma once
// What a companion window tells the player: it came in front, or it went (the player
// bolds the window's button meanwhile), the user asked to play from a place (a timed
// line of the text), or the save question was answered. Through signals, so that a
// companion window does not include the player.

#include <QObject>

namespace sonelka {

class CompanionSignals : public QObject {
  Q_OBJECT
 signals:
  // true when the window is activated, false when it unloads.
  void textWindowInFront(bool inFront);
  void pictureWindowInFront(bool inFront);
  void playFromRequested(qint64 milliseconds);
  void saveQuestionAnswered();
};

}  // namespace sonelka
