#pragma once
// A reference model of the transport's contract (platform/audio/transport.h), for checking the
// real transport against random sequences of commands. Times are milliseconds on the
// test's own clock. The model knows what the listener hears only within the tolerances
// below: where its answer is not sure (a play's end is due), it says so, and the runner
// waits until it is.

#include <QString>
#include <optional>
#include <vector>

namespace sonelka::testing {

struct ModelTrack {
  int id = 0;
  qint64 lengthMs = 0;
  int format = 0;     // tracks of one format share a stream
  int openError = 0;  // what Open returns; 0 when it opens
};

// A stretch of one track the listener hears: from fromMs to untilMs of the track, on the
// test's clock from wallFrom to wallUntil. Whole when it ran to the track's end, which
// is then exact; otherwise it was cut where the model only knows within the tolerance.
struct HeardSegment {
  int id = 0;
  qint64 fromMs = 0;
  qint64 untilMs = 0;
  qint64 wallFrom = 0;
  qint64 wallUntil = 0;
  bool whole = true;
  bool exactStart = true;      // from a given place (From, 0, a resume), not from a running play's
  bool resumed = false;        // goes on from where a pause stopped it
  qint64 wallPlayed = 0;       // when the Play that queued it was given
  int stream = 0;              // the stream it plays on
  bool cutRightAfter = false;  // whole, but a cut of its stream came right after its end
};

class TransportModel {
 public:
  // How far the real transport may be from the model.
  static constexpr qint64 kEndLeadMs = 200;  // a play's end is reported this early
  static constexpr qint64 kEndToleranceMs = 120;
  static constexpr qint64 kPositionToleranceMs = 120;
  // A track played this long before the one ahead of it is heard to its end follows it
  // without a break; later, the sink may have run dry (it reads a block ahead).
  static constexpr qint64 kJoinMarginMs = 60;
  // The end of a stretch is known within what the sink takes to play it: a cut this
  // soon after it may still take its last block.
  static constexpr qint64 kCutAfterEndMs = 40;

  enum class Mode { NotOpen = 524, Stopped = 525, Playing = 526, Paused = 529 };

  // The commands, as the transport takes them.
  int open(const ModelTrack& track, qint64 now);
  void close(qint64 now);
  void play(qint64 now);
  void stop(qint64 now);
  void stopAtStart(qint64 now);
  void pause(qint64 now);
  void prev(qint64 now);    // the "Prev" command: also raises completion 1 when open
  void rewind(qint64 now);  // the Prev button's own action: the same without it
  void next(qint64 now);    // the Next button
  void setFrom(qint64 ms) {
    from_ = ms;
    fromSet_ = true;
  }

  // The end of a running play is due now within the tolerance: the real one may or may
  // not have reported it.
  bool endUncertain(qint64 now) const;
  // The end is overdue: the real transport must have reported it by now.
  bool endOverdue(qint64 now) const;
  // The real transport reported a play's end at about now; false when the model had
  // none due then.
  bool acceptEnd(qint64 now);

  Mode mode() const { return mode_; }
  qint64 length() const { return mode_ == Mode::NotOpen ? 0 : track_.lengthMs; }
  // Where the play is, as heard; exact while stopped.
  qint64 position(qint64 now) const;
  bool positionExact() const { return mode_ != Mode::Playing && mode_ != Mode::Paused && !stoppedNear_; }
  // Takes the real transport's position where the model only knew it within the
  // tolerance (a Stop or Pause while playing), so errors do not add up.
  void settlePosition(qint64 actual) {
    if (mode_ == Mode::Paused) pausedAt_ = actual;
    if (mode_ == Mode::Stopped && stoppedNear_) stoppedAt_ = actual;
    stoppedNear_ = false;
  }

  // The completion codes the transport must have raised so far, in order.
  const std::vector<int>& completions() const { return completions_; }
  // Nothing more will be heard after this time.
  qint64 quietAfter() const { return heardUntil_; }
  bool playing() const { return mode_ == Mode::Playing || mode_ == Mode::Paused; }
  // What is heard, in order.
  const std::vector<HeardSegment>& heard() const { return heard_; }

 private:
  // Ends what is heard at now; what was still to come of the stream's own format is
  // returned, from where it stopped.
  std::vector<HeardSegment> stopHearing(qint64 now, bool sameStreamOnly);
  void hear(const HeardSegment& segment) { heard_.push_back(segment); }
  void cut(int code, qint64 now);
  void flush(qint64 now);
  void startAt(qint64 startMs, qint64 now, bool exactStart = true);
  qint64 endReportedAt() const;

  ModelTrack track_;
  Mode mode_ = Mode::NotOpen;
  qint64 from_ = 0;
  bool fromSet_ = false;
  qint64 stoppedAt_ = 0;
  bool stoppedNear_ = false;  // stoppedAt_ is the model's estimate
  qint64 pausedAt_ = 0;
  // The running play: it started from playFromMs_, its first sample heard at heardFrom_.
  qint64 playFromMs_ = 0;
  qint64 heardFrom_ = 0;
  qint64 heardUntil_ = 0;  // when the last queued sample is heard
  int stream_ = 0;         // the stream the open track plays on
  int streamFormat_ = -1;  // and its format
  std::vector<HeardSegment> heard_;
  std::vector<HeardSegment> pausedRest_;  // while paused: what resumes, in order
  qint64 retiredTailEnd_ = 0;             // while paused: when a retired stream's tail ends
  std::vector<int> completions_;
};

}  // namespace sonelka::testing
