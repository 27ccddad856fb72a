#pragma once
// Lights up the line of a timed companion text that is being sung: the timed line whose
// tag is the last at or before the position the listener hears gets a full-width
// background (an extra selection, so caret, selection and the text are untouched), is
// kept in the middle of the box unless the user scrolled, clicked or typed in the box in
// the last 5 s, and its words are the box's accessible description. Pause keeps the
// line; Stop, a Close and another track clear it. One timer runs to the next tag while
// playing and none otherwise. A text without timed lines is left exactly as it is.
//
// UI thread only. The box and the transport outlive the follower (it is the box's
// window's child).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "companion/timed_lines.h"
#include "platform/transport.h"

class QPlainTextEdit;

namespace sonelka {

class TimedLineFollower : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kHandsOffMs = 5000;

  // Milliseconds of a monotonic clock, for the hands-off rule.
  using Clock = std::function<qint64()>;

  TimedLineFollower(QPlainTextEdit& box, platform::Transport& transport, QObject* parent);

  void setClock(Clock clock) { clock_ = std::move(clock); }

  // The box's text now belongs to the track open in the transport (it was loaded or
  // emptied for it): the follower follows that track until another is opened.
  void followOpenTrack();

  // Block number of the line lit up, -1 for none.
  int litLine() const { return litLine_; }
  const TimedLines& lines() const { return lines_; }
  // The timer to the next tag runs (only while a timed text's track plays).
  bool waitingForNextTag() const { return nextTag_.isActive(); }

  // Ctrl+T: the tag of the position heard at the start of the caret's line (in place of
  // its first tag) and the caret to the start of the next line. False, and nothing
  // done, when nothing of this text's track plays or is paused.
  bool stampCaretLine();
  // The same in two steps, so that the stamp can be refused: what it would replace
  // (from, length) with what, in the box's text; nullopt when nothing plays.
  struct Stamp {
    int from = 0;
    qsizetype length = 0;
    QString tag;
  };
  std::optional<Stamp> caretLineStamp() const;
  void stamp(const Stamp& stamp);
  // Ctrl+G: when the caret's line is heard by its first tag; nullopt for a line without
  // one or when this text's track is not open.
  std::optional<qint64> caretLineTime() const;

 signals:
  // Another line was lit up (-1: none any more).
  void lineLit(int line);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void transport_StateChanged();
  void box_TextChanged();
  void timer_Timeout();

  bool trackIsOurs() const;
  // Lights up the line for the position now heard and sets the timer to the next tag.
  void follow();
  void light(int line);
  void centre(int line);
  void noteTouch() { lastTouch_ = clock_(); }

  QPlainTextEdit& box_;
  platform::Transport& transport_;
  TimedLines lines_;
  QTimer nextTag_;
  QElapsedTimer monotonic_;
  Clock clock_;
  std::optional<qint64> lastTouch_;
  QString track_;  // the transport's file the text belongs to
  bool bound_ = false;
  int litLine_ = -1;
};

}  // namespace sonelka
