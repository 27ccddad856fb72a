// PulseTransport's playback stream: made, fed, timed, corked and retired. Every function
// here runs with the mainloop lock held, on the audio thread (callbacks, time events) or
// on the UI thread inside PulseConnection::Lock; threads are described in
// pulse_transport.cpp.

#include <pulse/context.h>
#include <pulse/proplist.h>
#include <pulse/stream.h>
#include <pulse/timeval.h>

#include <QMetaObject>
#include <QtGlobal>
#include <algorithm>
#include <atomic>
#include <optional>

#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_stream_volume.h"
#include "platform/audio/pulse_transport.h"
#include "platform/audio/wave_reader.h"

namespace sonelka::platform {
namespace {

// The server's buffer: long, so the audio thread wakes a few times a second, as the
// plainest command-line players do. Stop, Pause and seeks do not wait for it (flush, cork).
constexpr pa_usec_t kBufferUs = 2000 * PA_USEC_PER_MSEC;
// A play's end is reported this long before its last sample is heard: the player's
// handler opens and plays the next track within it, so the next samples join the tail.
constexpr pa_usec_t kEndLeadUs = 200 * PA_USEC_PER_MSEC;
// The sink's own buffer, well inside the end lead: a stream is drained into the sink's
// buffer that long before it is heard, so the next track is appended before the stream
// has run dry. A stream that has run dry is started again by the server, which rewinds
// the sink to place the new samples; a second write before the sink has taken any of
// them rewinds it again and loses what the first one placed.
constexpr pa_usec_t kSinkLatencyUs = 50 * PA_USEC_PER_MSEC;
// A timer is only a guess at the server's clock: when it fires, the server is asked
// again, and what is due within this much is done then.
constexpr pa_usec_t kDueSlackUs = 2 * PA_USEC_PER_MSEC;
constexpr int kStreamTimeoutMs = 3000;
// Between reports the position is interpolated from the last one, which holds while the
// stream plays on without a gap; a refill asks for a new report only when the last one is
// this old, so a gap the server had (an underrun, a move to another sink) is mended soon
// without an answer to wake for at every refill.
constexpr pa_usec_t kClockReportMaxAgeUs = 5000 * PA_USEC_PER_MSEC;
// A stream that waits behind a retired one starts this long before the retired one's last
// sample is heard, behind as much silence of its own. Started just as it is heard, it
// raced the sink's next block: a sink that rewinds and had just filled its buffer placed
// the new stream a whole buffer (50 ms) late, about one join in three.
constexpr pa_usec_t kJoinLeadUs = 5 * PA_USEC_PER_MSEC;

std::atomic<PulseTransport::PhaseFaultHandler> phaseFaultHandler{nullptr};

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

// How long the sink's own buffer still plays a stream all of whose samples it has taken,
// as of the report. The stream runs dry as soon as the sink has taken them, which on a
// sink with a long buffer is long before they are heard: the silence handed to the sink
// since then stands between the last sample and what the sink plays now.
pa_usec_t inSinkUs(const pa_timing_info& timing, const pa_sample_spec& spec) {
  if (timing.playing) return timing.sink_usec;
  if (timing.since_underrun < 0) return 0;  // nothing ever played
  const pa_usec_t dry = pa_bytes_to_usec(static_cast<uint64_t>(timing.since_underrun), &spec);
  return timing.sink_usec > dry ? timing.sink_usec - dry : 0;
}

}  // namespace

// What the current stream holds that has not been heard yet: what was written less what
// the server last reported as heard, plus the time since, counted only while the stream
// plays: from the report, or from the start when the report came before it. Nothing
// when no report is known (just made, or just flushed).
// libpulse's own interpolated clock is not used: it runs on while a stream waits corked
// and across a pause, which made a play's end come early.
std::optional<pa_usec_t> PulseTransport::unheardUs() const {
  const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
  if (timing == nullptr || timing->read_index_corrupt || timing->write_index_corrupt) return std::nullopt;
  const pa_usec_t age = pa_timeval_age(&timing->timestamp);
  const pa_sample_spec* spec = pa_stream_get_sample_spec(stream_);
  if (timing->read_index >= timing->write_index) {
    const pa_usec_t inSink = inSinkUs(*timing, *spec);
    return inSink > age ? inSink - age : 0;
  }
  const pa_usec_t written =
      pa_bytes_to_usec(static_cast<uint64_t>(std::max<int64_t>(timing->write_index, 0)), spec);
  const pa_usec_t read =
      pa_bytes_to_usec(static_cast<uint64_t>(std::max<int64_t>(timing->read_index, 0)), spec);
  pa_usec_t heard = read > timing->sink_usec ? read - timing->sink_usec : 0;
  // Uncorked with samples queued, it plays (a trigger starts even a short file).
  if (!pa_stream_is_corked(stream_))
    heard += pa_timeval_cmp(&startedAt_, &timing->timestamp) > 0 ? pa_timeval_age(&startedAt_) : age;
  return written > heard ? written - heard : 0;
}

const char* phaseName(PlayPhase phase) {
  switch (phase) {
    case PlayPhase::Silent:
      return "Silent";
    case PlayPhase::Starting:
      return "Starting";
    case PlayPhase::Waiting:
      return "Waiting";
    case PlayPhase::Held:
      return "Held";
    case PlayPhase::Feeding:
      return "Feeding";
    case PlayPhase::Tail:
      return "Tail";
    case PlayPhase::Ended:
      return "Ended";
    case PlayPhase::Draining:
      return "Draining";
    case PlayPhase::EndHeld:
      return "EndHeld";
    case PlayPhase::Heard:
      return "Heard";
  }
  return "?";
}

void PulseTransport::setPhaseFaultHandler(PhaseFaultHandler handler) { phaseFaultHandler = handler; }

void PulseTransport::setPhase(PlayPhase next, const char* why) {
#ifndef NDEBUG
  if (!phaseMayFollow(phase_, next)) {
    const QByteArray description = QByteArray("play phase ") + phaseName(phase_) + " -> " + phaseName(next) +
                                   " (" + why + ") is not allowed";
    if (const PhaseFaultHandler handler = phaseFaultHandler.load()) {
      handler(description.constData());
    } else {
      qFatal("%s", description.constData());
    }
  }
#else
  Q_UNUSED(why);
#endif
  phase_ = next;
}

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
  setPhase(PlayPhase::Silent, "a new stream; the last one's tail plays out on the retired one");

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
  timingRequests_ = 0;
  pa_stream_set_state_callback(stream_, &PulseTransport::onStreamState, this);
  pa_stream_set_write_callback(stream_, &PulseTransport::onWriteRequest, this);

  pa_buffer_attr buffering{};
  buffering.maxlength = static_cast<uint32_t>(-1);
  buffering.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kBufferUs, &spec));
  buffering.prebuf = static_cast<uint32_t>(-1);
  // Refilled in large blocks. Not asked to adjust the latency, the server gives the sink
  // the buffer less twice this.
  buffering.minreq = static_cast<uint32_t>(pa_usec_to_bytes((kBufferUs - kSinkLatencyUs) / 2, &spec));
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
// end of the last track drains first; a corked one (stopped, paused, played out, or
// still waiting behind a retired one, whose tail then plays on) goes at once.
void PulseTransport::retireStream() {
  if (stream_ == nullptr) return;
  pa_stream* old = stream_;
  stream_ = nullptr;
  stopRetiredStart();
  connection_->stopTimer(tailDue_);
  pa_operation* drain = nullptr;
  if (isLive(old) && !pa_stream_is_corked(old)) {
    pa_stream_set_write_callback(old, nullptr, nullptr);
    drain = pa_stream_drain(old, &PulseTransport::onRetiredDrained, this);
  }
  if (drain == nullptr) {
    dropStream(old);
    return;
  }
  if (retiring_ != nullptr) dropStream(retiring_);
  connection_->stopTimer(retiredDue_);
  retiring_ = old;
  retiringDrained_ = false;
  pa_operation_unref(drain);
}

void PulseTransport::dropAllStreams() {
  if (stream_ != nullptr) dropStream(stream_);
  if (retiring_ != nullptr) dropStream(retiring_);
  stream_ = nullptr;
  retiring_ = nullptr;
  retiringDrained_ = false;
  setPhase(PlayPhase::Silent, "the streams are gone");
  timingRequests_ = 0;
  audibleWanted_ = false;
  connection_->stopTimer(retiredDue_);
  connection_->stopTimer(tailDue_);
  connection_->stopTimer(audibleDue_);
}

// The listener pauses: the stream is corked, and nothing waits to start it.
void PulseTransport::holdPlay() {
  switch (phase_) {
    case PlayPhase::Starting:
    case PlayPhase::Waiting:
    case PlayPhase::Feeding:
    case PlayPhase::Tail:
      setPhase(PlayPhase::Held, "paused");
      break;
    case PlayPhase::Ended:
    case PlayPhase::Draining:
      setPhase(PlayPhase::EndHeld, "paused after its end was reported");
      break;
    default:
      break;  // nothing of it is queued
  }
  quietStream();
}

// The listener resumes: a held play goes on, behind the retired stream's tail when that
// still plays; a held end plays its tail out.
void PulseTransport::resumePlay() {
  if (!isLive(stream_)) return;
  if (phase_ == PlayPhase::Held) {
    if (!firstBufferWritten_) {
      setPhase(PlayPhase::Starting, "resumed before its first buffer was all written");
      return;  // it starts when that is written
    }
    if (retiring_ != nullptr) {
      setPhase(PlayPhase::Waiting, "resumed behind the retired stream's tail");
    } else {
      setPhase(fileFed_ ? PlayPhase::Tail : PlayPhase::Feeding, "resumed");
    }
  } else if (phase_ == PlayPhase::EndHeld) {
    setPhase(PlayPhase::Ended, "resumed after its end was reported");
  } else {
    return;
  }
  resumeStream();
}

// Starts the current stream, or when the play waits for the retired stream's tail, asks
// when that will have been heard. Whatever waits on the stream's clock is timed again
// from a report made after the start.
void PulseTransport::resumeStream() {
  if (!isLive(stream_)) return;
  if (phase_ == PlayPhase::Waiting) {
    runAndForget(pa_stream_update_timing_info(retiring_, &PulseTransport::onRetiredTiming, this));
    return;
  }
  if (pa_stream_is_corked(stream_)) uncork();
  askTiming();
}

// Nothing of the current stream is to be heard: corked, so the server may suspend the
// sink; nothing waits to start it or on its clock.
void PulseTransport::quietStream() {
  stopRetiredStart();
  connection_->stopTimer(tailDue_);
  if (isLive(stream_) && !pa_stream_is_corked(stream_)) {
    runAndForget(pa_stream_cork(stream_, 1, nullptr, nullptr));
    refreshClock();  // the position holds from the server's report of the cork
  }
}

// How much of the play of generation the stream takes now: nothing once that play was
// cut, has all been written, or the stream is gone.
size_t PulseTransport::writableFor(quint64 generation) const {
  const bool takes = phase_ == PlayPhase::Starting || phase_ == PlayPhase::Waiting ||
                     phase_ == PlayPhase::Held || phase_ == PlayPhase::Feeding;
  if (generation != feedGeneration_ || !takes || fileFed_ || !isLive(stream_)) return 0;
  return pa_stream_writable_size(stream_);
}

// Writes what the reader thread read for the play of generation, in the file's own
// format. False when that play takes no more.
bool PulseTransport::deliver(quint64 generation, const char* data, size_t bytes, bool fileEnds) {
  if (writableFor(generation) == 0) return false;
  const bool leads = retiring_ != nullptr && writtenThisPlay_ == 0 && phase_ == PlayPhase::Starting;
  const int64_t silence =
      leads ? static_cast<int64_t>(pa_usec_to_bytes(kJoinLeadUs, pa_stream_get_sample_spec(stream_))) : 0;
  if (bytes > 0 && pa_stream_write(stream_, data, bytes, nullptr, silence, PA_SEEK_RELATIVE) < 0)
    return false;
  writtenThisPlay_ += bytes;
  if (fileEnds) onFileFed();
  const bool full = fileFed_ || pa_stream_writable_size(stream_) == 0;
  if (full && !firstBufferWritten_) {
    startAfterFirstBuffer();
  } else if (!fileFed_) {
    refreshStaleClock();
  }
  return !fileFed_;
}

// The play's first buffer is on the stream: it starts, behind the retired stream's tail
// when that still plays. A play paused meanwhile starts when it is resumed.
void PulseTransport::startAfterFirstBuffer() {
  firstBufferWritten_ = true;
  if (phase_ != PlayPhase::Starting) return;
  if (retiring_ != nullptr) {
    setPhase(PlayPhase::Waiting, "its first buffer is written behind the retired stream's tail");
  } else {
    setPhase(fileFed_ ? PlayPhase::Tail : PlayPhase::Feeding, "its first buffer is written");
  }
  resumeStream();
}

// The file has given its last sample: the server starts even if less than its prebuffer
// is queued (a very short file), and the end is timed by the server's next report. A
// play that waits or is held takes the tail's phase when it starts.
void PulseTransport::onFileFed() {
  fileFed_ = true;
  if (phase_ == PlayPhase::Feeding) setPhase(PlayPhase::Tail, "the file has given its last sample");
  runAndForget(pa_stream_trigger(stream_, nullptr, nullptr));
  askTiming();
}

void PulseTransport::askTiming() {
  if (!isLive(stream_)) return;
  pa_operation* asked = pa_stream_update_timing_info(stream_, &PulseTransport::onTiming, this);
  if (asked == nullptr) return;
  ++timingRequests_;
  pa_operation_unref(asked);
}

void PulseTransport::onTiming(pa_stream* stream, int success, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream != self->stream_) return;
  if (self->timingRequests_ > 0) --self->timingRequests_;
  // Only the last answer counts: it saw every command made before it.
  if (self->timingRequests_ > 0) return;
  if (!success) {
    self->connection_->stopTimer(self->tailDue_);
    self->tailDue_ = self->connection_->startTimer(kEndLeadUs / 4, &PulseTransport::onTailDue, self);
    return;
  }
  self->onFreshTiming();
}

// Times what waits on the current stream's clock from the server's report just made.
// A corked stream (paused, or waiting behind a retired one) is timed again when it
// starts. A play's end is reported kEndLeadUs before its last sample is heard, so the
// next track can be appended behind it, but never before its own first sample is heard,
// so that even a track shorter than the lead is shown.
void PulseTransport::onFreshTiming() {
  connection_->stopTimer(tailDue_);
  if (!isLive(stream_) || pa_stream_is_corked(stream_)) return;
  const std::optional<pa_usec_t> known = unheardUs();
  if (!known) {
    askTiming();
    return;
  }
  const pa_usec_t unheard = *known;
  const pa_usec_t thisPlay =
      std::min<pa_usec_t>(unheard, pa_bytes_to_usec(writtenThisPlay_, pa_stream_get_sample_spec(stream_)));
  const pa_usec_t before = unheard - thisPlay;  // the last track's tail, still ahead of this one
  pa_usec_t wait = 0;
  if (audibleWanted_) {
    if (before <= kDueSlackUs) {
      postAudible();
    } else {
      wait = before;
    }
  }
  if (phase_ == PlayPhase::Tail) {
    const pa_usec_t endDue = std::max(unheard > kEndLeadUs ? unheard - kEndLeadUs : 0, before);
    if (endDue <= kDueSlackUs) {
      postEnd();
    } else {
      wait = wait == 0 ? endDue : std::min(wait, endDue);
    }
  }
  if (phase_ == PlayPhase::Ended || phase_ == PlayPhase::Draining) {
    const pa_timing_info* timing = pa_stream_get_timing_info(stream_);
    if (phase_ == PlayPhase::Ended && timing->read_index >= timing->write_index)
      setPhase(PlayPhase::Draining, "all of it has gone to the sink");
    if (unheard <= kDueSlackUs) {
      becomeSilent();
      return;
    }
    // Once it has all gone to the sink no report can tell more: corked when the sink's
    // buffer has played (corking before would cut it off on a sink that rewinds).
    if (wait == 0 || unheard < wait) wait = unheard;
  }
  if (wait > 0) tailDue_ = connection_->startTimer(wait, &PulseTransport::onTailDue, this);
}

void PulseTransport::onTailDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  self->connection_->stopTimer(self->tailDue_);
  if (self->phase_ == PlayPhase::Draining) {
    self->becomeSilent();
    return;
  }
  self->askTiming();
}

// The last track has been heard to its end and nothing plays behind it.
void PulseTransport::becomeSilent() {
  setPhase(PlayPhase::Heard, "its last sample has been heard");
  if (audibleWanted_) postAudible();
  quietStream();
}

void PulseTransport::postEnd() {
  if (phase_ != PlayPhase::Tail) return;
  setPhase(PlayPhase::Ended, "its end is reported");
  const quint64 generation = feedGeneration_;
  QMetaObject::invokeMethod(
      this, [this, generation] { onFeedEnded(generation); }, Qt::QueuedConnection);
}

// The track just opened is heard when the tail of the one before has been: on this
// stream, timed by its reports, or on the retired one of the other format, which plays
// on uncorked and is timed by its interpolated clock.
void PulseTransport::scheduleAudible(quint64 openGeneration) {
  connection_->stopTimer(audibleDue_);
  audibleGeneration_ = openGeneration;
  audibleWanted_ = false;
  if (isLive(retiring_)) {
    pa_usec_t latency = 0;
    int negative = 0;
    const pa_usec_t waitUs =
        pa_stream_get_latency(retiring_, &latency, &negative) == 0 && !negative ? latency : 0;
    audibleDue_ = connection_->startTimer(waitUs, &PulseTransport::onAudibleDue, this);
    return;
  }
  const bool nothingQueued = phase_ == PlayPhase::Silent || phase_ == PlayPhase::Heard;
  if (!isLive(stream_) || nothingQueued || pa_stream_is_corked(stream_)) {
    postAudible();
    return;
  }
  audibleWanted_ = true;
  askTiming();
}

void PulseTransport::onAudibleDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  self->connection_->stopTimer(self->audibleDue_);
  self->postAudible();
}

void PulseTransport::postAudible() {
  audibleWanted_ = false;
  const quint64 generation = audibleGeneration_;
  QMetaObject::invokeMethod(
      this, [this, generation] { onAudible(generation); }, Qt::QueuedConnection);
}

// How long the retired stream's samples still take to be heard: its buffer, then the
// sink's. The new stream starts kJoinLeadUs before the last of them has been heard (its
// silence covers that), so at most one sink block is silent; started as they reach the
// sink, a sink that rewinds mixes the new track in at once over the old one's last
// milliseconds. A drained one goes when they have been heard. Timed again when the drain
// ends: the server ends it when the sink has taken the last samples, not played them.
void PulseTransport::onRetiredTiming(pa_stream* stream, int success, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream != self->retiring_ || !(self->phase_ == PlayPhase::Waiting || self->retiringDrained_)) return;
  const pa_timing_info* timing = success ? pa_stream_get_timing_info(stream) : nullptr;
  const pa_sample_spec* spec = pa_stream_get_sample_spec(stream);
  if (timing == nullptr || spec == nullptr) {
    if (self->retiringDrained_) self->onRetiredHeard();  // else the drain's end times it
    return;
  }
  const int64_t buffered = timing->write_index - timing->read_index;
  const pa_usec_t waitUs = buffered > 0
                               ? pa_bytes_to_usec(static_cast<uint64_t>(buffered), spec) + timing->sink_usec
                               : inSinkUs(*timing, *spec);
  self->connection_->stopTimer(self->retiredDue_);
  const pa_usec_t lead = self->phase_ == PlayPhase::Waiting ? kJoinLeadUs : 0;
  if (waitUs <= lead) {
    self->onRetiredHeard();
  } else {
    self->retiredDue_ = self->connection_->startTimer(waitUs - lead, &PulseTransport::onRetiredDue, self);
  }
}

void PulseTransport::onRetiredDue(pa_mainloop_api*, pa_time_event*, const struct timeval*, void* data) {
  static_cast<PulseTransport*>(data)->onRetiredHeard();
}

void PulseTransport::onRetiredDrained(pa_stream* stream, int, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream != self->retiring_) return;
  self->retiringDrained_ = true;
  pa_operation* asked = pa_stream_update_timing_info(stream, &PulseTransport::onRetiredTiming, self);
  if (asked == nullptr) {
    self->onRetiredHeard();
    return;
  }
  pa_operation_unref(asked);
}

// Nothing waits for the retired stream's tail to start the current one (the play has
// left Waiting). A drained one is still timed, to go when its tail has been heard:
// connected and uncorked, it would keep the sink running.
void PulseTransport::stopRetiredStart() {
  if (!retiringDrained_) connection_->stopTimer(retiredDue_);
}

// The new stream is due to start, or the retired stream's last sample has been heard: a
// drained one goes then.
void PulseTransport::onRetiredHeard() {
  connection_->stopTimer(retiredDue_);
  if (phase_ == PlayPhase::Waiting && isLive(stream_) && retiringDrained_) {
    startAfterRetired();
    pa_operation* asked = pa_stream_update_timing_info(retiring_, &PulseTransport::onRetiredTiming, this);
    if (asked != nullptr) {
      pa_operation_unref(asked);
      return;  // still heard for up to kJoinLeadUs
    }
  }
  pa_stream* drained = retiringDrained_ ? retiring_ : nullptr;
  if (drained != nullptr) {
    retiring_ = nullptr;
    retiringDrained_ = false;
  }
  startAfterRetired();
  // After the start: with no stream left the sink would fall idle, and start the new one
  // a block late.
  if (drained != nullptr) dropStream(drained);
}

void PulseTransport::startAfterRetired() {
  connection_->stopTimer(retiredDue_);
  if (phase_ != PlayPhase::Waiting || !isLive(stream_)) return;
  setPhase(fileFed_ ? PlayPhase::Tail : PlayPhase::Feeding, "the retired stream's tail has been heard");
  uncork();
  askTiming();
}

void PulseTransport::uncork() {
  runAndForget(pa_stream_cork(stream_, 0, nullptr, nullptr));
  pa_gettimeofday(&startedAt_);
  // A file shorter than the prebuffer starts even so; a trigger made while corked is lost.
  if (phase_ == PlayPhase::Tail || phase_ == PlayPhase::Ended)
    runAndForget(pa_stream_trigger(stream_, nullptr, nullptr));
}

void PulseTransport::refreshClock() {
  if (isLive(stream_)) runAndForget(pa_stream_update_timing_info(stream_, nullptr, nullptr));
}

void PulseTransport::refreshStaleClock() {
  const pa_timing_info* timing = isLive(stream_) ? pa_stream_get_timing_info(stream_) : nullptr;
  if (timing == nullptr || pa_timeval_age(&timing->timestamp) >= kClockReportMaxAgeUs) refreshClock();
}

// How far the current play has got on the stream's clock: what this play wrote minus
// what is still queued ahead of the speaker. 0 while the tail of the track before still
// plays, and while the clock is not known (just after a flush).
qint64 PulseTransport::clockPositionMs() const {
  if (!isLive(stream_)) return 0;
  const auto writtenUs =
      static_cast<qint64>(pa_bytes_to_usec(writtenThisPlay_, pa_stream_get_sample_spec(stream_)));
  const std::optional<pa_usec_t> unheard = unheardUs();
  if (!unheard) return 0;
  return std::max<qint64>(writtenUs - static_cast<qint64>(*unheard), 0) / 1000;
}

// A refill: read on the reader thread, so the mainloop lock is never held over the file.
void PulseTransport::onWriteRequest(pa_stream* stream, size_t, void* data) {
  auto* self = static_cast<PulseTransport*>(data);
  if (stream == self->stream_ && self->writableFor(self->feedGeneration_) > 0) self->askRead(std::nullopt);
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
