#include "support/transport_model.h"

#include <algorithm>

namespace sonelka::testing {

int TransportModel::open(const ModelTrack& track, qint64 now) {
  close(now);
  if (track.openError != 0) return track.openError;
  track_ = track;
  // A track of another format gets a stream of its own; the old one plays out its tail.
  if (track.format != streamFormat_) {
    ++stream_;
    streamFormat_ = track.format;
  }
  mode_ = Mode::Stopped;
  stoppedAt_ = 0;
  stoppedNear_ = false;
  fromSet_ = false;
  return 0;
}

void TransportModel::close(qint64 now) {
  if (mode_ == Mode::NotOpen) return;
  if (playing()) cut(4, now);
  mode_ = Mode::NotOpen;
  fromSet_ = false;
}

void TransportModel::play(qint64 now) {
  if (mode_ == Mode::NotOpen) return;
  // A set start is clamped to the track and used as it is, even at the very end. Without one, play
  // goes on from the current position, or from 0 if that is the end, as after next().
  qint64 start = fromSet_ ? std::clamp<qint64>(from_, 0, track_.lengthMs) : position(now);
  if (!fromSet_ && start >= track_.lengthMs) start = 0;
  // A running play's position is known only within the tolerance.
  const bool exact = fromSet_ || mode_ != Mode::Playing || start == 0;
  if (playing()) cut(2, now);
  startAt(start, now, exact);
}

// What is queued on the stream is dropped at once; a retired stream of another format
// plays out the tail of the track before.
void TransportModel::cut(int code, qint64 now) {
  completions_.push_back(code);
  flush(now);
}

void TransportModel::flush(qint64 now) {
  stopHearing(now, true);
  heardUntil_ = now;
  // Segments kept by stopHearing may run on after now, and the next play has to wait for the
  // latest of them.
  for (const HeardSegment& segment : heard_) heardUntil_ = std::max(heardUntil_, segment.wallUntil);
}

std::vector<HeardSegment> TransportModel::stopHearing(qint64 now, bool sameStreamOnly) {
  std::vector<HeardSegment> rest;
  std::vector<HeardSegment> kept;
  for (HeardSegment segment : heard_) {
    const bool onStream = !sameStreamOnly || segment.stream == stream_;
    if (segment.wallUntil <= now || !onStream) {
      if (onStream && segment.whole && now - segment.wallUntil < kCutAfterEndMs) segment.cutRightAfter = true;
      kept.push_back(segment);
      continue;
    }
    const qint64 heardMs = std::max<qint64>(now - segment.wallFrom, 0);
    HeardSegment left = segment;
    left.fromMs = segment.fromMs + heardMs;
    rest.push_back(left);
    if (heardMs == 0) continue;
    segment.untilMs = segment.fromMs + heardMs;
    segment.wallUntil = now;
    segment.whole = false;
    kept.push_back(segment);
  }
  heard_ = kept;
  return rest;
}

void TransportModel::startAt(qint64 startMs, qint64 now, bool exactStart) {
  fromSet_ = false;
  mode_ = Mode::Playing;
  playFromMs_ = startMs;
  // Behind the tail of the track before, when that still plays.
  heardFrom_ = std::max(now, heardUntil_);
  heardUntil_ = heardFrom_ + std::max<qint64>(track_.lengthMs - startMs, 0);
  if (heardUntil_ > heardFrom_)
    hear({track_.id, startMs, track_.lengthMs, heardFrom_, heardUntil_, true, exactStart, false, now,
          stream_});
}

void TransportModel::stop(qint64 now) {
  if (!playing()) return;
  // Read before the mode changes, since position() answers from stoppedAt_ once stopped.
  const qint64 at = position(now);
  stoppedNear_ = mode_ == Mode::Playing;
  cut(4, now);
  mode_ = Mode::Stopped;
  stoppedAt_ = at;
}

void TransportModel::stopAtStart(qint64 now) {
  if (mode_ == Mode::NotOpen) return;
  // Does nothing if already stopped; the rewind below applies either way.
  stop(now);
  stoppedAt_ = 0;
  stoppedNear_ = false;
  fromSet_ = false;
}

// A toggle: the first call pauses and the next resumes, while other modes ignore it. Neither adds
// a completion code.
void TransportModel::pause(qint64 now) {
  if (mode_ == Mode::Playing) {
    pausedAt_ = position(now);
    mode_ = Mode::Paused;
    // The tail of the track before waits, corked, with the rest of the play when it is
    // on the same stream; a retired stream of another format plays it out meanwhile.
    pausedRest_ = stopHearing(now, true);
    retiredTailEnd_ = now;
    for (const HeardSegment& segment : heard_) retiredTailEnd_ = std::max(retiredTailEnd_, segment.wallUntil);
    heardUntil_ = retiredTailEnd_;
  } else if (mode_ == Mode::Paused) {
    mode_ = Mode::Playing;
    playFromMs_ = pausedAt_;
    // The remainder is laid out end to end from here, after any tail that a retired stream still
    // had to play.
    qint64 at = std::max(now, retiredTailEnd_);
    heardFrom_ = at;
    for (HeardSegment segment : pausedRest_) {
      const qint64 ms = segment.untilMs - segment.fromMs;
      // The track's clock starts only where its own segment does: resuming at 5000 with 200 ms of
      // an earlier tail gives a heardFrom_ of 5200.
      if (segment.id == track_.id && segment.fromMs == pausedAt_) heardFrom_ = at;
      segment.wallFrom = at;
      segment.wallUntil = at + ms;
      segment.resumed = true;
      at += ms;
      if (ms > 0) hear(segment);
    }
    pausedRest_.clear();
    heardUntil_ = std::max(at, heardFrom_ + std::max<qint64>(track_.lengthMs - pausedAt_, 0));
  }
}

void TransportModel::prev(qint64 now) {
  if (mode_ == Mode::NotOpen) return;
  rewind(now);
  completions_.push_back(1);
}

void TransportModel::rewind(qint64 now) {
  if (mode_ == Mode::NotOpen) return;
  if (mode_ == Mode::Playing) {
    flush(now);  // plays on from the start
    startAt(0, now);
  } else {
    if (playing()) cut(4, now);
    mode_ = Mode::Stopped;
    stoppedAt_ = 0;
    stoppedNear_ = false;
    fromSet_ = false;
  }
}

void TransportModel::next(qint64 now) {
  if (mode_ == Mode::NotOpen) return;
  if (playing()) cut(4, now);
  mode_ = Mode::Stopped;
  stoppedAt_ = track_.lengthMs;
  stoppedNear_ = false;
  fromSet_ = false;
}

// Reported kEndLeadMs before the last sample is heard, but not before the first one is.
qint64 TransportModel::endReportedAt() const { return std::max(heardUntil_ - kEndLeadMs, heardFrom_); }

// True within kEndToleranceMs either side of the expected report, when the end may or may not have
// been reported; past that window endOverdue takes over.
bool TransportModel::endUncertain(qint64 now) const {
  return mode_ == Mode::Playing && now >= endReportedAt() - kEndToleranceMs && !endOverdue(now);
}

bool TransportModel::endOverdue(qint64 now) const {
  return mode_ == Mode::Playing && now > endReportedAt() + kEndToleranceMs;
}

bool TransportModel::acceptEnd(qint64 now) {
  // Refuses only an end that comes too early; a late one is accepted here and is for endOverdue to
  // tell.
  if (mode_ != Mode::Playing || now < endReportedAt() - kEndToleranceMs) return false;
  completions_.push_back(1);
  mode_ = Mode::Stopped;
  // heard_ and heardUntil_ are left alone, so the last samples still sound and a following play
  // queues behind them.
  stoppedAt_ = track_.lengthMs;
  stoppedNear_ = false;
  return true;
}

qint64 TransportModel::position(qint64 now) const {
  switch (mode_) {
    case Mode::NotOpen:
      return 0;
    case Mode::Stopped:
      return stoppedAt_;
    case Mode::Paused:
      return pausedAt_;
    case Mode::Playing:
      break;
  }
  // Until heardFrom_ the position waits at playFromMs_, and it does not run past the track's
  // length.
  return std::clamp<qint64>(playFromMs_ + std::max<qint64>(now - heardFrom_, 0), 0, track_.lengthMs);
}

}  // namespace sonelka::testing
