// PulseTransport's playback stream: made, fed, timed, corked and retired. Every function
// here runs with the mainloop lock held, on the audio thread (callbacks, time events) or
// on the UI thread inside PulseConnection::Lock; threads are described in
// pulse_transport.cpp.

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <QMetaObject>
#include <algorithm>
#include <optional>

#include "platform/pulse_connection.h"
#include "platform/pulse_stream_volume.h"
#include "platform/pulse_transport.h"
#include "platform/wave_reader.h"

namespace sonelka::platform {
namespace {

// The server's buffer: long, so the audio thread wakes a few times a second, as the
// plainest command-line players do. Stop, Pause and seeks do not wait for it (flush, cork).
constexpr pa_usec_t kBufferUs = 2000 * PA_USEC_PER_MSEC;
// A play's end is reported this long before its last sample is heard: the player's
// handler opens and plays the next track within it, so the next samples join the tail.
constexpr pa_usec_t kEndLeadUs = 200 * PA_USEC_PER_MSEC;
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

// What the stream holds that has not been heard yet, by its interpolated clock; nothing
// when the clock is not known yet.
std::optional<pa_usec_t> unheardUs(pa_stream* stream) {
  pa_usec_t latency = 0;
  int negative = 0;
  if (pa_stream_get_latency(stream, &latency, &negative) != 0) return std::nullopt;
  return negative ? 0 : latency;
}

// The same from the server's last report alone, counting the time since only while the
// stream plays. The end is timed by this: libpulse's interpolated clock
// runs on while a new stream waits corked behind the retired one and only comes back to
// the truth some time after the stream starts, which would report the end early.
std::optional<pa_usec_t> reportedUnheardUs(pa_stream* stream) {
  const pa_timing_info* timing = pa_stream_get_timing_info(stream);
  if (timing == nullptr || timing->read_index_corrupt || timing->write_index_corrupt) return std::nullopt;
  const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
  const pa_usec_t written = pa_bytes_to_usec(static_cast<uint64_t>(std::max<int64_t>(timing->write_index, 0)), spec);
  const pa_usec_t read = pa_bytes_to_usec(static_cast<uint64_t>(std::max<int64_t>(timing->read_index, 0)), spec);
  pa_usec_t heard = read > timing->sink_usec ? read - timing->sink_usec : 0;
  // A stream just started may be reported not yet playing; it is, from then on.
  if (timing->playing || !pa_stream_is_corked(stream)) heard += pa_timeval_age(&timing->timestamp);
  return written > heard ? written - heard : 0;
}

}  // namespace

bool PulseTransport::isLive(pa_stream* stream) {
  return stream != nullptr && PA_STREAM_IS_GOOD(pa_stream_get_state(stream));
}

void PulseTransport::runAndForget(pa_operation* operation) {
  if (operation != nullptr) pa_operation_unref(operation);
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
  tailQueued_ = false;
  pendingDrains_ = 0;
  pa_stream_set_state_callback(stream_, &PulseTransport::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseTransport::onWriteRequest, this);

  pa_buffer_attr buffering{};
  buffering.maxlength = static_cast<uint32_t>(-1);
  buffering.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kBufferUs, &spec));
  buffering.prebuf = static_cast<uint32_t>(-1);
  buffering.minreq = buffering.tlength / 4;  // refilled in large blocks
  buffering.fragsize = static_cast<uint32_t>(-1);
  // No automatic timing updates: they would wake us while nothing plays. Each refill asks
  // for one instead, and the clock is interpolated in between.
  const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING);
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

// The current stream gives way to one of another spec. A stream that still plays the
// end of the last track drains first; a corked one (stopped, paused, played out) goes
// at once.
void PulseTransport::retireStream() {
  if (stream_ == nullptr) return;
  pa_stream* old = stream_;
  stream_ = nullptr;
  if (retiring_ != nullptr) dropStream(retiring_);
  retiring_ = nullptr;
  startWhenRetired_ = false;
  connection_->stopTimer(retiredDue_);
  connection_->stopTimer(endDue_);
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
  startWhenRetired_ = false;
  tailQueued_ = false;
  connection_->stopTimer(retiredDue_);
  connection_->stopTimer(endDue_);
  connection_->stopTimer(audibleDue_);
}

// Starts the current stream, behind the retired one's tail when there is one. A play
// whose file was all written before a pause has its end timed again.
void PulseTransport::resumeStream() {
  if (!isLive(stream_)) return;
  if (retiring_ != nullptr) {
    startWhenRetired_ = true;
    runAndForget(pa_stream_update_timing_info(retiring_, &PulseTransport::onRetiredTiming, this));
  } else if (pa_stream_is_corked(stream_)) {
    runAndForget(pa_stream_cork(stream_, 0, nullptr, nullptr));
    refreshClock();
  }
  if (endPending_) scheduleEnd();
}

// Nothing of the current stream is to be heard: corked, so the server may suspend the
// sink; nothing waits to start it or to report its end.
void PulseTransport::quietStream() {
  startWhenRetired_ = false;
  connection_->stopTimer(retiredDue_);
  connection_->stopTimer(endDue_);
  if (isLive(stream_) && !pa_stream_is_corked(stream_)) {
    runAndForget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    refreshClock();  // the interpolated clock stops once the server says so
  }
}

// Writes up to bytes of the current play straight into the server's buffer, in large
// blocks and in the file's own format.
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
    if (wanted == 0) break;
    if (got < wanted || reader_->atEnd()) onFileFed();
  }
  refreshClock();
}

// The file has given its last sample: the server starts even if less than its prebuffer
// is queued (a very short file), the end is timed by the stream's clock, and a drain
// tells when the tail has played out.
void PulseTransport::onFileFed() {
  feeding_ = false;
  tailQueued_ = true;
  endPending_ = true;
  runAndForget(pa_stream_trigger(stream_, nullptr, nullptr));
  ++pendingDrains_;
  runAndForget(pa_stream_drain(stream_, &PulseTransport::onDrained, this));
  scheduleEnd();
}

void PulseTransport::scheduleEnd() {
  connection_->stopTimer(endDue_);
  if (startWhenRetired_) return;  // its clock runs once it starts (startAfterRetired)
  const std::optional<pa_usec_t> known = reportedUnheardUs(stream_);
  if (!known) {  // just started or flushed: ask the server, then time it
    runAndForget(pa_stream_update_timing_info(stream_, &PulseTransport::onEndTiming, this));
    return;
  }
  const pa_usec_t unheard = *known;
  if (unheard <= kEndLeadUs) {
    postEnd();
  } else {
    endDue_ = connection_->startTimer(unheard - kEndLeadUs, &PulseTransport::onEndDue, this);
  }
}

void PulseTransport::postEnd() {
  connection_->stopTimer(endDue_);
  if (!endPending_) return;
  endPending_ = false;
  const quint64 generation = feedGeneration_;
  QMetaObject::invokeMethod(
      this, [this, generation] { onFeedEnded(generation); }, Qt::QueuedConnection);
}

void PulseTransport::onEndTiming(pa_stream* stream, int success, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream != self->stream_ || !self->endPending_) return;
  if (success && unheardUs(stream)) {
    self->scheduleEnd();
  } else {  // no clock to go by: the end is due once what this play wrote has played
    const pa_usec_t writtenUs = pa_bytes_to_usec(self->writtenThisPlay_, pa_stream_get_sample_spec(stream));
    self->connection_->stopTimer(self->endDue_);
    self->endDue_ = self->connection_->startTimer(writtenUs > kEndLeadUs ? writtenUs - kEndLeadUs : 0,
                                                  &PulseTransport::onEndDue, self);
  }
}

void PulseTransport::onEndDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
  static_cast<PulseTransport*>(data)->postEnd();
}

// The track just opened is heard when the tail of the one before has been: on this
// stream, or on the retired one of the other format.
void PulseTransport::scheduleAudible(quint64 openGeneration) {
  connection_->stopTimer(audibleDue_);
  audibleGeneration_ = openGeneration;
  pa_stream* tail = retiring_ != nullptr ? retiring_ : stream_;
  const pa_usec_t waitUs = isLive(tail) ? unheardUs(tail).value_or(0) : 0;
  audibleDue_ = connection_->startTimer(waitUs, &PulseTransport::onAudibleDue, this);
}

void PulseTransport::onAudibleDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  self->connection_->stopTimer(self->audibleDue_);
  const quint64 generation = self->audibleGeneration_;
  QMetaObject::invokeMethod(
      self, [self, generation] { self->onAudible(generation); }, Qt::QueuedConnection);
}

// The tail has played out and nothing new was written behind it: quiet.
void PulseTransport::onDrained(pa_stream* stream, int, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream != self->stream_) return;
  if (self->pendingDrains_ > 0) --self->pendingDrains_;
  if (self->pendingDrains_ > 0 || self->feeding_) return;
  self->tailQueued_ = false;
  if (pa_stream_is_corked(stream)) return;  // paused: the end waits for the resume
  self->postEnd();  // all heard: due now at the latest
  self->quietStream();
}

// How long the retired stream's buffer still holds samples: the new stream starts when
// the last of them has gone to the sink, so at most one sink block is silent.
void PulseTransport::onRetiredTiming(pa_stream* stream, int success, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream != self->retiring_ || !self->startWhenRetired_) return;
  const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
  const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
  if (timing == nullptr || spec == nullptr) return;  // the drain starts it
  const int64_t buffered = std::max<int64_t>(timing->write_index - timing->read_index, 0);
  const pa_usec_t waitUs = pa_bytes_to_usec(static_cast<uint64_t>(buffered), spec);
  self->connection_->stopTimer(self->retiredDue_);
  if (waitUs == 0) {
    self->startAfterRetired();
  } else {
    self->retiredDue_ = self->connection_->startTimer(waitUs, &PulseTransport::onRetiredDue, self);
  }
}

void PulseTransport::onRetiredDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  self->connection_->stopTimer(self->retiredDue_);
  self->startAfterRetired();
}

void PulseTransport::onRetiredDrained(pa_stream* stream, int, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream != self->retiring_) return;
  dropStream(self->retiring_);
  self->retiring_ = nullptr;
  self->startAfterRetired();
}

void PulseTransport::startAfterRetired() {
  connection_->stopTimer(retiredDue_);
  if (!startWhenRetired_) return;
  startWhenRetired_ = false;
  if (!isLive(stream_)) return;
  runAndForget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  // Its end is timed by the server's first report after the start.
  if (endPending_) {
    runAndForget(pa_stream_update_timing_info(stream_, &PulseTransport::onEndTiming, this));
  } else {
    refreshClock();
  }
}

void PulseTransport::refreshClock() {
  if (isLive(stream_)) runAndForget(pa_stream_update_timing_info(stream_, nullptr, nullptr));
}

// How far the current play has got on the stream's clock: what this play wrote minus
// what is still queued ahead of the speaker (pa_stream_get_latency: the write index less
// pa_stream_get_time, interpolated). 0 while the tail of the track before still plays,
// and while the clock is not known (just after a flush).
qint64 PulseTransport::clockPositionMs() const {
  if (!isLive(stream_)) return 0;
  const pa_sample_spec spec{static_cast<pa_sample_format_t>(streamFormat_), streamRate_,
                            static_cast<uint8_t>(streamChannels_)};
  const auto writtenUs = static_cast<qint64>(pa_bytes_to_usec(writtenThisPlay_, &spec));
  const std::optional<pa_usec_t> unheard = unheardUs(stream_);
  if (!unheard) return 0;
  return std::max<qint64>(writtenUs - static_cast<qint64>(*unheard), 0) / 1000;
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

}  // namespace sonelka::platform
