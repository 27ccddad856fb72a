#pragma once
// Lights up the lines of a timed companion text that are being sung: the timed lines of
// the last tag time at or before the position the listener hears are lit across the box
// (its lit rows, so caret, selection and the text are untouched), are
// kept in the middle of the box unless the user scrolled, clicked or typed in the box in
// the last 5 s, and their words are the box's accessible description, one line each. A
// line with word tags is lit in the highlight's light colour, and its part sung so far
// in the strong one, moving at each word tag. Pause keeps the light; Stop, a Close and
// another track clear it. One timer runs to the next line or word tag while playing and
// none otherwise. A text without timed lines is left exactly as it is.
//
// UI thread only. The box and the transport outlive the follower (it is the box's
// window's child).

#include <QElapsedTimer>
#include <QObject>
#include <QTimer>
#include <functional>
#include <optional>

#include "companion/timed_lines.h"
#include "platform/audio/transport.h"

namespace sonelka {

namespace platform {
class LitTextEdit;
}

class TimedLineFollower : public QObject {
  Q_OBJECT
 public:
  static constexpr qint64 kHandsOffMs = 5000;

  // Milliseconds of a monotonic clock, for the hands-off rule.
  using Clock = std::function<qint64()>;

  TimedLineFollower(platform::LitTextEdit& box, platform::Transport& transport, QObject* parent);

  void setClock(Clock clock) { clock_ = std::move(clock); }

  // The box's text now belongs to the track open in the transport (it was loaded or
  // emptied for it): the follower follows that track until another is opened.
  void followOpenTrack();

  // Block number of the (first) line lit up, -1 for none.
  int litLine() const { return lit_.lines.isEmpty() ? -1 : lit_.lines.first(); }
  // Every line lit up, in text order.
  const QList<int>& litLines() const { return lit_.lines; }
  const TimedLines& lines() const { return lines_; }
  // The timer to the next tag runs (only while a timed text's track plays).
  bool waitingForNextTag() const { return nextTag_.isActive(); }

  // Ctrl+T: the tag of the position heard less leadMs (the stamper's reaction time) at
  // the start of the caret's line (in place of its first tag) and the caret to the start
  // of the next line. False, and nothing done, when nothing of this text's track plays
  // or is paused.
  bool stampCaretLine(qint64 leadMs = 0);
  // Ctrl+Shift+Left/Right: every tag heard earlierMs earlier (later when negative), kept
  // in the first [offset:] line, which is added at the top when there is none. One edit
  // of the text. False, and nothing done, for a text without timed lines or an offset
  // that would grow past what the line can say.
  bool nudgeTiming(qint64 earlierMs);
  // The same in two steps each, so that the edit can be refused: what it would replace
  // (from, length) with what, in the box's text; nullopt when it cannot act.
  struct TimingEdit {
    int from = 0;
    qsizetype length = 0;
    QString text;
  };
  std::optional<TimingEdit> caretLineStamp(qint64 leadMs = 0) const;
  void stamp(const TimingEdit& edit);
  std::optional<TimingEdit> timingNudge(qint64 earlierMs) const;
  void nudge(const TimingEdit& edit) { replace(edit); }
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
  // What is lit: the lines, and for each the characters sung (-1: the whole line).
  struct Lit {
    QList<int> lines;
    QList<qsizetype> sung;
    bool operator==(const Lit&) const = default;
  };
  void light(const Lit& lit);
  void centre(const QList<int>& lines);
  void noteTouch() { lastTouch_ = clock_(); }
  // The edit done in the box, as one step of its undo.
  void replace(const TimingEdit& edit);

  platform::LitTextEdit& box_;
  platform::Transport& transport_;
  TimedLines lines_;
  QTimer nextTag_;
  QElapsedTimer monotonic_;
  Clock clock_;
  std::optional<qint64> lastTouch_;
  QString track_;  // the transport's file the text belongs to
  bool bound_ = false;
  Lit lit_;
};

}  // namespace sonelka
