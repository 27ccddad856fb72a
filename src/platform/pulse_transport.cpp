// PulseTransport: WAVE files read with libsndfile, played on a libpulse stream.
//
// Threads
//   UI thread: every public method. It takes the mainloop lock (PulseConnection::Lock)
//     around each pa_* call and each touch of the shared members (header: "Shared with
//     the audio thread").
//   Audio thread (the pa_threaded_mainloop): stream and context callbacks, run with the
//     lock held. They read the file into the stream and nothing else; they never touch
//     the UI-only members or program state. What they learn (the file's samples have all
//     been written, the stream or the server is gone) goes to the UI thread as a queued
//     call; "all written" carries the generation of its play, and the UI thread drops it
//     when another play has started since.
// Lock order
//   One lock, the mainloop lock. Nothing else is locked while it is held except Qt's
//   event queue inside QMetaObject::invokeMethod. The UI thread waits for the audio thread
//   only in PulseConnection::waitUntil, which releases the lock while it waits.
//
// Gapless track changes
//   The context lives across Close/Open, and so does the stream while the next file has
//   the same sample spec. The end of a track is reported when its last sample has been
//   written, with about one target latency still queued on the server; a Close then keeps
//   that tail, so the next track's Play appends right behind it. A play that is cut short
//   (Stop, Close, Next, Open, a new Play) flushes what is queued; Prev flushes and feeds
//   the same play again from the start. A stream of another spec is retired: it drains
//   its tail, and the new stream stays corked until it has.

#include "platform/pulse_transport.h"

#include <pulse/context.h>
#include <pulse/introspect.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <QFileInfo>
#include <QMetaObject>
#include <algorithm>

#include "platform/pulse_connection.h"
#include "platform/pulse_stream_volume.h"
#include "platform/wave_reader.h"

namespace sonelka::platform {
namespace {

constexpr pa_usec_t kTargetLatencyUs = 200 * PA_USEC_PER_MSEC;
constexpr int kStreamTimeoutMs = 3000;

pa_sample_format_t paFormat(SampleEncoding encoding) {
  switch (encoding) {
    case SampleEncoding::U8:
      return PA_SAMPLE_U8;
    case SampleEncoding::S16:
      return PA_SAMPLE_S16NE;
    case SampleEncoding::S24:
      return PA_SAMPLE_S24NE;
    case SampleEncoding::S32:
      return PA_SAMPLE_S32NE;
    case SampleEncoding::Float32:
      return PA_SAMPLE_FLOAT32NE;
  }
  return PA_SAMPLE_S16NE;
}

pa_sample_spec specOf(const WaveReader& reader) {
  pa_sample_spec spec{};
  spec.format = paFormat(reader.encoding());
  spec.rate = static_cast<uint32_t>(reader.sampleRate());
  spec.channels = static_cast<uint8_t>(reader.channels());
  return spec;
}

void dropStream(pa_stream* stream) {
  pa_stream_set_write_callback(stream, nullptr, nullptr);
  pa_stream_set_state_callback(stream, nullptr, nullptr);
  pa_stream_disconnect(stream);
  pa_stream_unref(stream);
}

void runAndForget(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
}

bool isLive(pa_stream* stream) { return stream != nullptr && PA_STREAM_IS_GOOD(pa_stream_get_state(stream)); }

}  // namespace

PulseTransport::PulseTransport(QObject* parent)
    : Transport(parent),
      connection_(std::make_shared<PulseConnection>()),
      streamVolume_(std::make_unique<PulseStreamVolume>(*connection_)) {
  connection_->setOnLost([this] {
    QMetaObject::invokeMethod(
        this, [this] { onStreamLost(); }, Qt::QueuedConnection);
  });
}

PulseTransport::~PulseTransport() {
  {
    PulseConnection::Lock lock(*connection_);
    feeding_ = false;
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
  std::unique_ptr<WaveReader> reader = WaveReader::open(fileName_, &error);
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
  }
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
      reader_->seekMs(startMs);
      connection_->sendWaitingVolumes();
      feeding_ = true;
      feedGeneration_ = ++generation_;
      writtenThisPlay_ = 0;
      feed(pa_stream_writable_size(stream_));
      resumeStream();
    }
  }
  fromSet_ = false;
  endWhilePaused_ = false;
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

void PulseTransport::pause() {
  if (mode_ == TransportMode::Playing) {
    PulseConnection::Lock lock(*connection_);
    uncorkWhenDrained_ = false;
    if (isLive(stream_)) runAndForget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    mode_ = TransportMode::Paused;
  } else if (mode_ == TransportMode::Paused) {
    {
      PulseConnection::Lock lock(*connection_);
      if (isLive(stream_)) resumeStream();
    }
    if (endWhilePaused_) {  // every sample was written before the pause: it ends now
      endWhilePaused_ = false;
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
  } else {
    if (playing()) cutPlay(completion_code::kAborted);
    mode_ = TransportMode::Stopped;
    stoppedAtMs_ = 0;
    fromSet_ = false;
  }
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
    case TransportMode::Playing:
    case TransportMode::Paused:
      break;
  }
  PulseConnection::Lock lock(*connection_);
  lastPositionMs_ = std::clamp<qint64>(playStartMs_ + clockPositionMs(), 0, lengthMs_);
  return lastPositionMs_;
}

// How far the current play has got on the stream's clock: what this play wrote minus
// what is still queued ahead of the speaker (pa_stream_get_latency: the write index less
// pa_stream_get_time, interpolated). 0 while the tail of the track before still plays,
// and while the clock is not known (just after a flush).
qint64 PulseTransport::clockPositionMs() const {
  pa_usec_t latency = 0;
  int negative = 0;
  if (!isLive(stream_) || pa_stream_get_latency(stream_, &latency, &negative) != 0) return 0;
  const pa_sample_spec spec{static_cast<pa_sample_format_t>(streamFormat_), streamRate_,
                            static_cast<uint8_t>(streamChannels_)};
  const auto writtenUs = static_cast<qint64>(pa_bytes_to_usec(writtenThisPlay_, &spec));
  const auto queuedUs = negative ? -static_cast<qint64>(latency) : static_cast<qint64>(latency);
  return std::max<qint64>(writtenUs - queuedUs, 0) / 1000;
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
    feeding_ = false;
    uncorkWhenDrained_ = false;
    if (isLive(stream_)) runAndForget(pa_stream_flush(stream_, nullptr, nullptr));
  }
  endWhilePaused_ = false;
}

void PulseTransport::postCompletion(int code) {
  QMetaObject::invokeMethod(
      this, [this, code] { emit completion(code); }, Qt::QueuedConnection);
}

void PulseTransport::onFeedEnded(quint64 generation) {
  if (generation != generation_) return;
  if (mode_ == TransportMode::Playing) {
    mode_ = TransportMode::Stopped;
    stoppedAtMs_ = lengthMs_;
    emit completion(completion_code::kSuccessful);
  } else if (mode_ == TransportMode::Paused) {
    endWhilePaused_ = true;  // reported when the listener resumes and the tail plays
  }
}

// The track stays open: the next Play or Open connects again. A play that was running
// stops where it was last heard.
void PulseTransport::onStreamLost() {
  {
    PulseConnection::Lock lock(*connection_);
    const bool streamGone = stream_ != nullptr && !isLive(stream_);
    const bool serverGone = !connection_->isReady();
    if (!streamGone && !serverGone) return;
    feeding_ = false;
    dropAllStreams();
  }
  if (!playing()) return;
  mode_ = TransportMode::Stopped;
  stoppedAtMs_ = lastPositionMs_;
  endWhilePaused_ = false;
  emit completion(completion_code::kAborted);
  reportServerLost();
}

void PulseTransport::reportServerLost() {
  if (serverLossReported_) return;
  serverLossReported_ = true;
  emit soundServerLost();
}

bool PulseTransport::ensureStream(const WaveReader& reader) {
  const pa_sample_spec spec = specOf(reader);
  if (isLive(stream_) && streamFormat_ == spec.format && streamRate_ == spec.rate &&
      streamChannels_ == spec.channels) {
    return true;
  }
  retireStream();

  pa_channel_map map;
  pa_channel_map_init_extend(&map, spec.channels, PA_CHANNEL_MAP_WAVEEX);
  pa_proplist* properties = pa_proplist_new();
  pa_proplist_sets(properties, PA_PROP_MEDIA_ROLE, "music");
  stream_ = pa_stream_new_with_proplist(connection_->context(), "SONELKA", &spec, &map, properties);
  pa_proplist_free(properties);
  if (stream_ == nullptr) return false;
  ++streamsCreated_;
  streamFormat_ = spec.format;
  streamRate_ = spec.rate;
  streamChannels_ = spec.channels;
  pa_stream_set_state_callback(stream_, &PulseTransport::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseTransport::onWriteRequest, this);

  pa_buffer_attr buffering{};
  buffering.maxlength = static_cast<uint32_t>(-1);
  buffering.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kTargetLatencyUs, &spec));
  buffering.prebuf = static_cast<uint32_t>(-1);
  buffering.minreq = static_cast<uint32_t>(-1);
  buffering.fragsize = static_cast<uint32_t>(-1);
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING |
                                                    PA_STREAM_AUTO_TIMING_UPDATE);
  const char* sink = sinkName_.isEmpty() ? nullptr : sinkName_.constData();
  const pa_cvolume* volume = streamVolume_->forNewStream(map);
  if (pa_stream_connect_playback(stream_, sink, &buffering, flags, volume, nullptr) == 0) {
    connection_->waitUntil([this] { return pa_stream_get_state(stream_) != PA_STREAM_CREATING; },
                           kStreamTimeoutMs);
  }
  if (pa_stream_get_state(stream_) != PA_STREAM_READY) {
    dropStream(stream_);
    stream_ = nullptr;
    return false;
  }
  return true;
}

// The current stream gives way to one of another spec. A stream that is running may
// still hold the end of the last track: it drains first. A corked one is paused or has
// never played, and goes at once.
void PulseTransport::retireStream() {
  if (stream_ == nullptr) return;
  pa_stream* old = stream_;
  stream_ = nullptr;
  if (retiring_ != nullptr) dropStream(retiring_);
  retiring_ = nullptr;
  pa_operation* drain = nullptr;
  if (isLive(old) && !pa_stream_is_corked(old)) {
    pa_stream_set_write_callback(old, nullptr, nullptr);
    drain = pa_stream_drain(old, &PulseTransport::onRetiredDrained, this);
  }
  if (drain != nullptr) {
    retiring_ = old;
    pa_operation_unref(drain);
  } else {
    dropStream(old);
  }
}

void PulseTransport::dropAllStreams() {
  if (stream_ != nullptr) dropStream(stream_);
  if (retiring_ != nullptr) dropStream(retiring_);
  stream_ = nullptr;
  retiring_ = nullptr;
  uncorkWhenDrained_ = false;
}

void PulseTransport::resumeStream() {
  if (!pa_stream_is_corked(stream_)) return;
  if (retiring_ != nullptr) {
    uncorkWhenDrained_ = true;
  } else {
    runAndForget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  }
}

// Writes up to bytes of the current play. When the file has given its last sample the
// play's end goes to the UI thread, and the server is told to start even if less than
// its prebuffer is queued (a very short file).
void PulseTransport::feed(size_t bytes) {
  if (!feeding_ || reader_ == nullptr || !isLive(stream_)) return;
  const auto frameBytes = static_cast<size_t>(reader_->bytesPerFrame());
  while (feeding_ && bytes >= frameBytes) {
    void* buffer = nullptr;
    size_t size = bytes;
    if (pa_stream_begin_write(stream_, &buffer, &size) < 0 || buffer == nullptr) return;
    const qint64 wanted = static_cast<qint64>(std::min(size, bytes) / frameBytes);
    const qint64 got = wanted > 0 ? reader_->read(buffer, wanted) : 0;
    if (got > 0) {
      const size_t length = static_cast<size_t>(got) * frameBytes;
      if (pa_stream_write(stream_, buffer, length, nullptr, 0, PA_SEEK_RELATIVE) < 0) return;
      writtenThisPlay_ += length;
      bytes -= length;
    } else {
      pa_stream_cancel_write(stream_);
    }
    if (wanted == 0) return;
    if (got < wanted || reader_->atEnd()) {
      feeding_ = false;
      runAndForget(pa_stream_trigger(stream_, nullptr, nullptr));
      const quint64 generation = feedGeneration_;
      QMetaObject::invokeMethod(
          this, [this, generation] { onFeedEnded(generation); }, Qt::QueuedConnection);
    }
  }
}

void PulseTransport::onWriteRequest(pa_stream* stream, size_t bytes, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream == self->stream_) self->feed(bytes);
}

void PulseTransport::onStreamState(pa_stream* stream, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  self->connection_->signal();
  if (stream == self->stream_ && !PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
    QMetaObject::invokeMethod(
        self, [self] { self->onStreamLost(); }, Qt::QueuedConnection);
  }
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

void PulseTransport::onRetiredDrained(pa_stream* stream, int, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream != self->retiring_) return;
  dropStream(self->retiring_);
  self->retiring_ = nullptr;
  if (self->uncorkWhenDrained_ && isLive(self->stream_)) {
    runAndForget(pa_stream_cork(self->stream_, 0, nullptr, nullptr));
  }
  self->uncorkWhenDrained_ = false;
}

}  // namespace sonelka::platform
