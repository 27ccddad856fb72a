/*
 * Turns volume reads, volume sets and device lists into sound server requests. A read starts an
 * operation whose callback fills an answer on the caller's stack, then waits for its done flag.
 * Master sets go through masterSender_ without waiting, while the WAVE-out volume and device are
 * handed to the transport, whose connection is shared. Volumes read from the master sink are
 * remembered so that later sets can keep the balance between channels. Server events travel the
 * other way, from the audio thread to the UI thread, as a queued call.
 */
#include "platform/audio/pulse_mixer.h"

#include <pulse/introspect.h>
#include <pulse/subscribe.h>

#include <QMetaObject>
#include <algorithm>

#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_transport.h"
#include "platform/audio/pulse_volume.h"
#include "platform/audio/pulse_volume_sender.h"

namespace sonelka::platform {
namespace {

struct DefaultSinkAnswer {
  PulseConnection* connection;
  bool done = false;
  QByteArray name{};
};

void onServerInfo(pa_context*, const pa_server_info* info, void* data) {
  auto* answer = static_cast<DefaultSinkAnswer*>(data);
  // The name is copied into the QByteArray because info is valid only during the callback.
  if (info != nullptr && info->default_sink_name != nullptr) answer->name = info->default_sink_name;
  answer->done = true;
  answer->connection->signal();
}

struct SinkVolumeAnswer {
  PulseConnection* connection;
  bool done = false;
  std::optional<pa_cvolume> volume{};
};

// Called once with the sink and eol 0, then once more with eol set to end the list. An unknown
// sink or an error brings only the ending call, so volume stays empty although the answer is done.
void onSinkVolume(pa_context*, const pa_sink_info* info, int eol, void* data) {
  auto* answer = static_cast<SinkVolumeAnswer*>(data);
  if (eol == 0 && info != nullptr) {
    answer->volume = info->volume;
    return;
  }
  answer->done = true;
  answer->connection->signal();
}

template <class Sink>
struct SinkListAnswer {
  PulseConnection* connection;
  bool done = false;
  std::vector<Sink> sinks{};
};

}  // namespace

PulseMixer::PulseMixer(PulseTransport& transport)
    : transport_(transport), connection_(transport.connection()) {
  PulseConnection::Lock lock(*connection_);
  masterSender_ = std::make_unique<PulseVolumeSender>(*connection_);
}

PulseMixer::~PulseMixer() {
  PulseConnection::Lock lock(*connection_);
  // The handler in the connection captures this mixer, and the connection is shared and may live
  // longer.
  if (changed_) connection_->setOnChange(nullptr);
  // Reset here so that the sender goes while the lock is held; as a plain member it would be
  // destroyed after the lock's release.
  masterSender_.reset();
}

bool PulseMixer::open() {
  PulseConnection::Lock lock(*connection_);
  return connection_->ensureReady();
}

// The caller holds the lock and has checked that the context is ready.
std::optional<pa_cvolume> PulseMixer::readSinkVolume(const QByteArray& name) {
  SinkVolumeAnswer answer{.connection = connection_.get()};
  pa_operation* operation =
      pa_context_get_sink_info_by_name(connection_->context(), name.constData(), &onSinkVolume, &answer);
  if (!awaitAnswer(*connection_, operation, [&] { return answer.done; })) return std::nullopt;
  return answer.volume;
}

std::optional<MasterControl> PulseMixer::findMasterControl() {
  PulseConnection::Lock lock(*connection_);
  if (!connection_->isReady()) return std::nullopt;
  DefaultSinkAnswer defaultSink{.connection = connection_.get()};
  pa_operation* operation = pa_context_get_server_info(connection_->context(), &onServerInfo, &defaultSink);
  if (!awaitAnswer(*connection_, operation, [&] { return defaultSink.done; }) || defaultSink.name.isEmpty())
    return std::nullopt;
  const std::optional<pa_cvolume> volume = readSinkVolume(defaultSink.name);
  if (!volume) return std::nullopt;
  // The exact channel volumes are kept beside their value on the 0..65535 scale, so that
  // setMasterValue() can put them back unchanged.
  foundSink_ = defaultSink.name;
  foundVolume_ = *volume;
  foundValue_ = fromPulseVolume(pa_cvolume_max(&*volume));
  balance_ = *volume;
  return MasterControl{QString::fromUtf8(defaultSink.name), kFullScale};
}

long PulseMixer::masterValue(const MasterControl& control) {
  PulseConnection::Lock lock(*connection_);
  if (!connection_->isReady()) return 0;
  // The answer must tell a change that still waits behind another.
  masterSender_->sendWaiting();
  const std::optional<pa_cvolume> volume = readSinkVolume(control.id.toUtf8());
  if (!volume) return 0;
  const pa_volume_t loudest = pa_cvolume_max(&*volume);
  // A silent sink has no ratio between its channels, so the last audible one is kept. If
  // 40000/20000 is turned down to 0 and read, a later set to a loudest channel of 30000 still
  // gives 30000/15000.
  if (loudest > PA_VOLUME_MUTED) balance_ = *volume;
  return fromPulseVolume(loudest);
}

bool PulseMixer::setMasterValue(const MasterControl& control, long value) {
  PulseConnection::Lock lock(*connection_);
  const QByteArray name = control.id.toUtf8();
  // Until a volume has been read there is no channel count to build one from.
  if (name.isEmpty() || balance_.channels == 0) return false;
  const long clamped = std::clamp<long>(value, 0, kFullScale);
  pa_cvolume volume = balance_;
  // Returning to the value first found restores the stored channels exactly, avoiding any rounding
  // from converting and scaling.
  if (name == foundSink_ && clamped == foundValue_) {
    volume = foundVolume_;
  } else if (pa_cvolume_max(&volume) > PA_VOLUME_MUTED) {
    // Sets the loudest channel to the target and the others in proportion: 40000/20000 scaled to
    // 20000 becomes 20000/10000.
    pa_cvolume_scale(&volume, toPulseVolume(clamped));
  } else {
    // With every channel at zero there is no proportion to keep, so all get the same volume.
    pa_cvolume_set(&volume, volume.channels, toPulseVolume(clamped));
  }
  return masterSender_->send(
      [name, volume](pa_context* context, pa_context_success_cb_t answered, void* userdata) {
        return pa_context_set_sink_volume_by_name(context, name.constData(), &volume, answered, userdata);
      });
}

int PulseMixer::masterCallsStarted() const {
  PulseConnection::Lock lock(*connection_);
  return masterSender_->callsStarted();
}

int PulseMixer::waveOutDeviceCount() {
  PulseConnection::Lock lock(*connection_);
  // Cleared first, so that after a failed count no device id from an earlier list is still
  // accepted.
  sinks_.clear();
  if (!connection_->ensureReady()) return 0;
  SinkListAnswer<Sink> answer{.connection = connection_.get()};
  const auto onSink = [](pa_context*, const pa_sink_info* info, int eol, void* data) {
    auto* list = static_cast<SinkListAnswer<Sink>*>(data);
    if (eol == 0 && info != nullptr) {
      list->sinks.push_back(
          Sink{info->index, QByteArray(info->name),
               QString::fromUtf8(info->description != nullptr ? info->description : info->name)});
      return;
    }
    list->done = true;
    list->connection->signal();
  };
  pa_operation* operation = pa_context_get_sink_info_list(connection_->context(), onSink, &answer);
  if (!awaitAnswer(*connection_, operation, [&] { return answer.done; })) return 0;
  // A device id is a position in this sorted list, not the server's index: sinks with indexes 7, 2
  // and 5 become devices 2, 0 and 1.
  std::sort(answer.sinks.begin(), answer.sinks.end(),
            [](const Sink& a, const Sink& b) { return a.index < b.index; });
  sinks_ = std::move(answer.sinks);
  return static_cast<int>(sinks_.size());
}

std::optional<QString> PulseMixer::waveOutDeviceName(int deviceId) {
  if (deviceId < 0 || deviceId >= static_cast<int>(sinks_.size())) return std::nullopt;
  return sinks_[static_cast<size_t>(deviceId)].description;
}

void PulseMixer::selectWaveOutDevice(int deviceId) {
  if (deviceId < 0 || deviceId >= static_cast<int>(sinks_.size())) return;
  // The sink is passed on by name; an id outside the last count leaves the playback device as it
  // was.
  transport_.setSink(sinks_[static_cast<size_t>(deviceId)].name);
}

std::optional<StereoVolume> PulseMixer::waveOutVolume() { return transport_.streamVolume(); }

void PulseMixer::setWaveOutVolume(StereoVolume volume) { transport_.setStreamVolume(volume); }

void PulseMixer::followChanges(std::function<void()> changed) {
  PulseConnection::Lock lock(*connection_);
  changed_ = std::move(changed);
  if (changed_) {
    connection_->setOnChange([this](pa_subscription_event_type_t event) { onServerChange(event); });
  } else {
    connection_->setOnChange(nullptr);
  }
}

// Runs on the audio thread with the lock held, so it only posts a call. While one is pending,
// changePosted_ absorbs further events, and a burst becomes a single call.
void PulseMixer::onServerChange(pa_subscription_event_type_t event) {
  const int facility = event & PA_SUBSCRIPTION_EVENT_FACILITY_MASK;
  const int type = event & PA_SUBSCRIPTION_EVENT_TYPE_MASK;
  if (type == PA_SUBSCRIPTION_EVENT_REMOVE || changePosted_) return;
  // Any sink and any stream: the master sink's index changes with a new server, and a
  // new stream may be this program's, with the volume it was given. They change seldom.
  if (facility != PA_SUBSCRIPTION_EVENT_SINK && facility != PA_SUBSCRIPTION_EVENT_SINK_INPUT) return;
  changePosted_ = true;
  QMetaObject::invokeMethod(
      &changeReceiver_,
      [this] {
        std::function<void()> changed;
        {
          PulseConnection::Lock lock(*connection_);
          // Cleared before the handler runs, so a change that arrives during it posts another call
          // and is not missed.
          changePosted_ = false;
          changed = changed_;
        }
        // Called on a copy after the lock is released: the handler may read volumes, which takes
        // the lock and waits for the audio thread, or replace itself through followChanges().
        if (changed) changed();
      },
      Qt::QueuedConnection);
}

}  // namespace sonelka::platform
