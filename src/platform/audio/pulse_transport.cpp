// PulseTransport: WAVE files read with libsndfile, played on a libpulse stream. This file
// holds the commands (UI thread); pulse_transport_stream.cpp the stream (audio thread).
//
// Threads
//   UI thread: every public method. It takes the mainloop lock (PulseConnection::Lock)
//     around each pa_* call and each touch of the shared members (header: "Shared with
//     the audio thread").
//   Reader thread (pulse_transport_reading.cpp): every seek and read of the file, without
//     the lock; it takes the lock only to ask how much the stream takes and to write what
//     it read. A Play asks it for the start and the first buffer, the stream's write
//     requests for refills; the play starts (PlayPhase::Starting ends) when the first
//     buffer is on the stream.
//   Audio thread (the pa_threaded_mainloop): stream and context callbacks and the
//     stream's time events, run with the lock held. They never read the file, and never
//     touch the UI-only members or program state. What they
//     learn (a play's end is due, the stream or the server is gone) goes to the UI thread
//     as a queued call; a play's end carries the generation of its play, and the UI
//     thread drops it when another play has started since.
// Lock order
//   The mainloop lock, then the reader thread's own (readLock_), which guards only its
//   request; besides these, only Qt's event queue inside QMetaObject::invokeMethod is
//   locked while the mainloop lock is held. The UI thread waits for the audio thread only
//   in PulseConnection::waitUntil, which releases the lock while it waits.
//
// Track changes
//   The context lives across Close/Open, and so does the stream while the next file has
//   the same sample spec. The file is written well ahead (a long server buffer: few
//   wake-ups). A play goes through one phase at a time on its stream (PlayPhase in the
//   header): feeding, its tail (all written), ended (its end reported), draining (all
//   gone to the sink) and silent. Its end is reported 200 ms before its last sample is
//   heard, time for the player's next Open and Play to append behind it, but not before
//   its first sample is heard, so a track shorter than that is still shown. Everything
//   timed on the stream's clock is timed from a report the server makes after the last
//   cork, flush or start, and every timer asks for a new report before it acts (a report
//   made before a pause, aged as if the stream had played on, made the end come early). An
//   Open made while a tail plays raises trackAudible when the tail has been heard, so what
//   the player shows follows what is heard. A Close after the end keeps the tail; a play
//   that is cut short (Stop, Close, Next, Open, a new Play, Prev) flushes what is queued.
//   A stream of another sample format is retired: it plays out its tail while the new one is made
//   and filled, corked, and the new one starts, behind a few ms of silence of its own,
//   that long before the old one's last sample has been heard by the old one's clock.
//   The old one goes when that sample has been heard, not when its drain ends: the server
//   ends a drain when the sink has taken the last samples, before it has played them.
// Quiet when idle
//   Whenever nothing plays (stopped, paused, the last tail played out) the stream is
//   corked, so the server can suspend the sink.

#include "platform/audio/pulse_transport.h"

#include <pulse/introspect.h>
#include <pulse/stream.h>

#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_stream_volume.h"
#include "platform/audio/wave_reader.h"

namespace sonelka::platform {
PulseTransport::PulseTransport(QObject* parent)
    : Transport(parent),
      connection_(std::make_shared<PulseConnection>()),
      streamVolume_(std::make_unique<PulseStreamVolume>(*connection_)) {
  connection_->setOnLost([this] {
    QMetaObject::invokeMethod(
        this, [this] { onStreamLost(); }, Qt::QueuedConnection);
  });
  readerThread_ = std::thread([this] { readAhead(); });
}

PulseTransport::~PulseTransport() {
  {
    const std::lock_guard<std::mutex> hold(readLock_);
    readerQuits_ = true;
  }
  readWake_.notify_one();
  readerThread_.join();
  {
    PulseConnection::Lock lock(*connection_);
    dropAllStreams();
    reader_.reset();
    streamVolume_.reset();
    connection_->setOnLost(nullptr);
  }
  connection_.reset();
}

bool PulseTransport::playing() const {
  return mode_ == TransportMode::Playing || mode_ == TransportMode::Paused;
}

int PulseTransport::open() {
  close();
  int error = transport_error::kNone;
  std::unique_ptr<WaveReader> reader = WaveReader::open(fileName_, &error, otherFormats());
  if (!reader) {
    fileName_.clear();
    return error;
  }
  {
    PulseConnection::Lock lock(*connection_);
    if (!connection_->isReady()) dropAllStreams();
    if (!connection_->ensureReady() || !ensureStream(*reader)) {
      fileName_.clear();
      return transport_error::kNoDevice;
    }
    reader_ = std::move(reader);
    lengthMs_ = reader_->lengthMs();
    writtenThisPlay_ = 0;  // what is queued now is the last track's tail
    const bool tailPlays = phase_ == PlayPhase::Ended || phase_ == PlayPhase::Draining;
    audiblePending_ = tailPlays || retiring_ != nullptr;
    if (audiblePending_) scheduleAudible(++openGeneration_);
  }
  fileName_ = QFileInfo(fileName_).absoluteFilePath();
  serverLossReported_ = false;
  mode_ = TransportMode::Stopped;
  stoppedAtMs_ = 0;
  fromSet_ = false;
  return transport_error::kNone;
}

void PulseTransport::close() {
  if (mode_ == TransportMode::NotOpen) return;
  if (playing()) cutPlay(completion_code::kAborted);
  {
    PulseConnection::Lock lock(*connection_);
    reader_.reset();
    releaseReader();
    connection_->stopTimer(audibleDue_);
  }
  audiblePending_ = false;
  mode_ = TransportMode::NotOpen;
  fromSet_ = false;
  stoppedAtMs_ = 0;
}

void PulseTransport::play() {
  if (mode_ == TransportMode::NotOpen) return;
  qint64 startMs = fromSet_ ? std::clamp<qint64>(from_, 0, lengthMs_) : position();
  if (!fromSet_ && startMs >= lengthMs_) startMs = 0;
  if (playing()) cutPlay(completion_code::kSuperseded);
  startFeedingFrom(startMs);
}

void PulseTransport::startFeedingFrom(qint64 startMs) {
  bool reached = false;
  {
    PulseConnection::Lock lock(*connection_);
    // After the server went away the next play connects again, to it or another one.
    reached = isLive(stream_) || (connection_->ensureReady() && ensureStream(*reader_));
    if (reached) {
      connection_->sendWaitingVolumes();
      setPhase(PlayPhase::Starting, "a play starts");
      fileFed_ = false;
      firstBufferWritten_ = false;
      feedGeneration_ = ++generation_;
      writtenThisPlay_ = 0;
      connection_->stopTimer(tailDue_);
      askRead(startMs);  // the seek and the first buffer: on the reader thread
    }
  }
  fromSet_ = false;
  if (!reached) {
    mode_ = TransportMode::Stopped;
    stoppedAtMs_ = startMs;
    reportServerLost();
    return;
  }
  serverLossReported_ = false;
  playStartMs_ = startMs;
  lastPositionMs_ = startMs;
  mode_ = TransportMode::Playing;
}

void PulseTransport::stop() {
  if (!playing()) return;
  const qint64 at = position();
  cutPlay(completion_code::kAborted);
  stoppedAtMs_ = at;
  mode_ = TransportMode::Stopped;
}

void PulseTransport::stopAtStart() {
  if (mode_ == TransportMode::NotOpen) return;
  stop();
  stoppedAtMs_ = 0;
  fromSet_ = false;
}

void PulseTransport::pause() {
  if (mode_ == TransportMode::Playing) {
    position();  // where it pauses: the position while paused
    PulseConnection::Lock lock(*connection_);
    holdPlay();
    mode_ = TransportMode::Paused;
  } else if (mode_ == TransportMode::Paused) {
    bool endDue = false;
    {
      PulseConnection::Lock lock(*connection_);
      // Reported before the pause, the end was not taken then: it ends now.
      endDue = phase_ == PlayPhase::EndHeld || phase_ == PlayPhase::Heard;
      resumePlay();
    }
    if (endDue) {
      mode_ = TransportMode::Stopped;
      stoppedAtMs_ = lengthMs_;
      postCompletion(completion_code::kSuccessful);
    } else {
      mode_ = TransportMode::Playing;
    }
  }
}

void PulseTransport::rewind() {
  if (mode_ == TransportMode::NotOpen) return;
  if (mode_ == TransportMode::Playing) {
    dropQueuedAudio();
    startFeedingFrom(0);
    return;
  }
  if (playing()) cutPlay(completion_code::kAborted);
  mode_ = TransportMode::Stopped;
  stoppedAtMs_ = 0;
  fromSet_ = false;
}

void PulseTransport::toEnd() {
  if (mode_ == TransportMode::NotOpen) return;
  if (playing()) cutPlay(completion_code::kAborted);
  mode_ = TransportMode::Stopped;
  stoppedAtMs_ = lengthMs_;
  fromSet_ = false;
}

void PulseTransport::setFrom(qint64 ms) {
  from_ = ms;
  fromSet_ = true;
}

qint64 PulseTransport::position() const {
  switch (mode_) {
    case TransportMode::NotOpen:
      return 0;
    case TransportMode::Stopped:
      return stoppedAtMs_;
    case TransportMode::Paused:
      return lastPositionMs_;
    case TransportMode::Playing:
      break;
  }
  PulseConnection::Lock lock(*connection_);
  lastPositionMs_ = std::clamp<qint64>(playStartMs_ + clockPositionMs(), 0, lengthMs_);
  return lastPositionMs_;
}

// Ends the running or paused play: the audio thread stops reading and what is queued on
// the server is dropped. The caller sets the new mode.
void PulseTransport::cutPlay(int code) {
  dropQueuedAudio();
  postCompletion(code);
}

void PulseTransport::dropQueuedAudio() {
  {
    PulseConnection::Lock lock(*connection_);
    setPhase(PlayPhase::Silent, "cut short");
    if (isLive(stream_)) runAndForget(pa_stream_flush(stream_, nullptr, nullptr));
    refreshClock();
    quietStream();
    // The flush took the last track's tail too: the open one is what is heard now.
    if (audiblePending_ && retiring_ == nullptr) scheduleAudible(openGeneration_);
  }
}

void PulseTransport::postCompletion(int code) {
  QMetaObject::invokeMethod(
      this, [this, code] { emit completion(code); }, Qt::QueuedConnection);
}

void PulseTransport::onFeedEnded(quint64 generation) {
  // Paused meanwhile, the phase keeps the end for the resume.
  if (generation != generation_ || mode_ != TransportMode::Playing) return;
  mode_ = TransportMode::Stopped;
  stoppedAtMs_ = lengthMs_;
  emit completion(completion_code::kSuccessful);
}

// The track stays open: the next Play or Open connects again. A play that was running
// stops where it was last heard.
void PulseTransport::onStreamLost() {
  {
    PulseConnection::Lock lock(*connection_);
    const bool streamGone = stream_ != nullptr && !isLive(stream_);
    const bool serverGone = !connection_->isReady();
    if (!streamGone && !serverGone) return;
    dropAllStreams();
  }
  onAudible(openGeneration_);  // nothing more is heard
  if (!playing()) return;
  mode_ = TransportMode::Stopped;
  stoppedAtMs_ = lastPositionMs_;
  emit completion(completion_code::kAborted);
  reportServerLost();
}

void PulseTransport::onAudible(quint64 openGeneration) {
  if (!audiblePending_ || openGeneration != openGeneration_) return;
  audiblePending_ = false;
  emit trackAudible();
}

void PulseTransport::reportServerLost() {
  if (serverLossReported_) return;
  serverLossReported_ = true;
  emit soundServerLost();
}

void PulseTransport::setStreamVolume(StereoVolume volume) {
  PulseConnection::Lock lock(*connection_);
  streamVolume_->set(volume, stream_);
}

std::optional<StereoVolume> PulseTransport::streamVolume() const {
  PulseConnection::Lock lock(*connection_);
  return streamVolume_->read(stream_);
}

void PulseTransport::setSink(const QByteArray& sinkName) {
  sinkName_ = sinkName;
  PulseConnection::Lock lock(*connection_);
  if (!isLive(stream_) || sinkName.isEmpty()) return;
  runAndForget(pa_context_move_sink_input_by_name(connection_->context(), pa_stream_get_index(stream_),
                                                  sinkName_.constData(), nullptr, nullptr));
}

}  // namespace sonelka::platform
