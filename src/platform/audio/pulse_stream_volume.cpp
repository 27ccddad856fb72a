/*
 * Turns a stereo volume into per-channel volumes and back, and remembers the last one set. Setting
 * converts with the live stream's own channel map and hands the server call to the sender; a new
 * stream gets the same kept value converted for its map. Reading asks the server and waits until
 * the callback has filled an answer on the caller's stack.
 */
#include "platform/audio/pulse_stream_volume.h"

#include <pulse/introspect.h>

#include "platform/audio/pulse_connection.h"
#include "platform/audio/pulse_volume.h"

namespace sonelka::platform {
namespace {

struct StreamVolumeAnswer {
  PulseConnection* connection;
  bool done = false;
  std::optional<StereoVolume> volume{};
};

// libpulse calls this with eol 0 for the entry, then once more with eol nonzero, negative on an
// error. Only that last call ends the wait, so after an error volume is still empty.
void onSinkInputInfo(pa_context*, const pa_sink_input_info* info, int eol, void* data) {
  auto* answer = static_cast<StreamVolumeAnswer*>(data);
  if (eol == 0 && info != nullptr) {
    answer->volume = fromChannelVolumes(info->volume, info->channel_map);
    return;
  }
  answer->done = true;
  answer->connection->signal();
}

bool isReadyStream(pa_stream* stream) {
  return stream != nullptr && pa_stream_get_state(stream) == PA_STREAM_READY;
}

}  // namespace

PulseStreamVolume::PulseStreamVolume(PulseConnection& connection)
    : connection_(connection), sender_(connection) {}

void PulseStreamVolume::set(StereoVolume volume, pa_stream* live) {
  kept_ = volume;
  if (!isReadyStream(live)) return;
  const uint32_t index = pa_stream_get_index(live);
  const pa_cvolume volumes = toChannelVolumes(volume, *pa_stream_get_channel_map(live));
  // Index and volumes are captured by value because the call may wait behind another and run after
  // set() has returned.
  sender_.send([index, volumes](pa_context* context, pa_context_success_cb_t answered, void* userdata) {
    return pa_context_set_sink_input_volume(context, index, &volumes, answered, userdata);
  });
}

const pa_cvolume* PulseStreamVolume::forNewStream(const pa_channel_map& map) {
  if (!kept_) return nullptr;
  newStreamVolume_ = toChannelVolumes(*kept_, map);
  return &newStreamVolume_;
}

std::optional<StereoVolume> PulseStreamVolume::read(pa_stream* live) {
  // Checked first, so without a connection even a kept volume gives nullopt.
  if (!connection_.isReady()) return std::nullopt;
  const StereoVolume full{static_cast<quint16>(Mixer::kFullScale), static_cast<quint16>(Mixer::kFullScale)};
  if (!isReadyStream(live)) return kept_.value_or(full);
  // The answer must tell a change that still waits behind another.
  sender_.sendWaiting();
  StreamVolumeAnswer answer{.connection = &connection_};
  pa_operation* operation = pa_context_get_sink_input_info(connection_.context(), pa_stream_get_index(live),
                                                           &onSinkInputInfo, &answer);
  if (!awaitAnswer(connection_, operation, [&] { return answer.done; })) return std::nullopt;
  return answer.volume;
}

}  // namespace sonelka::platform
