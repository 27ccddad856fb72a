#include "transport_model.h"

#include <algorithm>

namespace sonelka::testing {

int TransportModel::open(const ModelTrack& track, qint64 now) {
  close(now);
  if (track.openError != 0) return track.openError;
  track_ = track;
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
  qint64 start = fromSet_ ? std::clamp<qint64>(from_, 0, track_.lengthMs) : position(now);
  if (!fromSet_ && start >= track_.lengthMs) start = 0;
  if (playing()) cut(2, now);
  startAt(start, now);
}

// What is queued is dropped at once: nothing more is heard.
void TransportModel::cut(int code, qint64 now) {
  completions_.push_back(code);
  heardUntil_ = std::min(heardUntil_, now);
}

void TransportModel::startAt(qint64 startMs, qint64 now) {
  fromSet_ = false;
  mode_ = Mode::Playing;
  playFromMs_ = startMs;
  // Behind the tail of the track before, when that still plays.
  tailOnSameStream_ = heardUntil_ <= now || track_.format == queuedFormat_;
  queuedFormat_ = track_.format;
  heardFrom_ = std::max(now, heardUntil_);
  heardUntil_ = heardFrom_ + std::max<qint64>(track_.lengthMs - startMs, 0);
}

void TransportModel::stop(qint64 now) {
  if (!playing()) return;
  const qint64 at = position(now);
  stoppedNear_ = mode_ == Mode::Playing;
  cut(4, now);
  mode_ = Mode::Stopped;
  stoppedAt_ = at;
}

void TransportModel::stopAtStart(qint64 now) {
  if (mode_ == Mode::NotOpen) return;
  stop(now);
  stoppedAt_ = 0;
  stoppedNear_ = false;
  fromSet_ = false;
}

void TransportModel::pause(qint64 now) {
  if (mode_ == Mode::Playing) {
    pausedAt_ = position(now);
    mode_ = Mode::Paused;
    // The tail of the track before waits, corked, with the rest of the play when it is
    // on the same stream; a retired stream of another format plays it out meanwhile.
    tailLeft_ = tailOnSameStream_ ? std::max<qint64>(heardFrom_ - now, 0) : 0;
    retiredTailEnd_ = tailOnSameStream_ ? now : heardFrom_;
    heardUntil_ = retiredTailEnd_;
  } else if (mode_ == Mode::Paused) {
    mode_ = Mode::Playing;
    playFromMs_ = pausedAt_;
    heardFrom_ = std::max(now + tailLeft_, retiredTailEnd_);
    heardUntil_ = heardFrom_ + std::max<qint64>(track_.lengthMs - pausedAt_, 0);
  }
}

void TransportModel::prev(qint64 now) {
  if (mode_ == Mode::NotOpen) return;
  if (mode_ == Mode::Playing) {
    heardUntil_ = now;  // flushed; plays on from the start
    startAt(0, now);
  } else {
    if (playing()) cut(4, now);
    mode_ = Mode::Stopped;
    stoppedAt_ = 0;
    stoppedNear_ = false;
    fromSet_ = false;
  }
  completions_.push_back(1);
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

bool TransportModel::endUncertain(qint64 now) const {
  return mode_ == Mode::Playing && now >= endReportedAt() - kEndToleranceMs && !endOverdue(now);
}

bool TransportModel::endOverdue(qint64 now) const {
  return mode_ == Mode::Playing && now > endReportedAt() + kEndToleranceMs;
}

bool TransportModel::acceptEnd(qint64 now) {
  if (mode_ != Mode::Playing || now < endReportedAt() - kEndToleranceMs) return false;
  completions_.push_back(1);
  mode_ = Mode::Stopped;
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
  return std::clamp<qint64>(playFromMs_ + std::max<qint64>(now - heardFrom_, 0), 0, track_.lengthMs);
}

}  // namespace sonelka::testing
