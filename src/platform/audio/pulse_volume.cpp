/*
 * Converts volumes between the mixer's linear scale and PulseAudio's, singly or as left/right
 * pairs remapped to and from any channel map, and waits a bounded time for a server operation's
 * answer.
 */
#include "platform/audio/pulse_volume.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/pulse_connection.h"

namespace sonelka::platform {
namespace {

// Long enough for a busy server's answer; a server that has stopped answering costs
// the UI no more than this.
constexpr int kAnswerTimeoutMs = 500;

pa_channel_map stereoMap() {
  pa_channel_map map;
  pa_channel_map_init_stereo(&map);
  return map;
}

}  // namespace

pa_volume_t toPulseVolume(long value) {
  const long clamped = std::clamp<long>(value, 0, Mixer::kFullScale);
  return static_cast<pa_volume_t>(
      std::lround(static_cast<double>(clamped) * PA_VOLUME_NORM / Mixer::kFullScale));
}

// A volume amplified above PA_VOLUME_NORM reads as full scale, so writing the result back drops
// the boost.
long fromPulseVolume(pa_volume_t volume) {
  const pa_volume_t clamped = std::min<pa_volume_t>(volume, PA_VOLUME_NORM);
  return std::lround(static_cast<double>(clamped) * Mixer::kFullScale / PA_VOLUME_NORM);
}

pa_cvolume toChannelVolumes(StereoVolume volume, const pa_channel_map& map) {
  pa_cvolume volumes;
  pa_cvolume_init(&volumes);
  // The init leaves zero channels; the remap needs two, to match the stereo map.
  volumes.channels = 2;
  volumes.values[0] = toPulseVolume(volume.left);
  volumes.values[1] = toPulseVolume(volume.right);
  const pa_channel_map stereo = stereoMap();
  pa_cvolume_remap(&volumes, &stereo, &map);
  return volumes;
}

StereoVolume fromChannelVolumes(const pa_cvolume& volumes, const pa_channel_map& map) {
  pa_cvolume stereo = volumes;
  const pa_channel_map to = stereoMap();
  // A volume whose channel count differs from its map's gives a default StereoVolume.
  if (stereo.channels != map.channels || !pa_cvolume_remap(&stereo, &map, &to)) return {};
  return StereoVolume{static_cast<quint16>(fromPulseVolume(stereo.values[0])),
                      static_cast<quint16>(fromPulseVolume(stereo.values[1]))};
}

// Consumes the caller's reference to operation. An operation that ends without answered() turning
// true stops the wait early and gives false.
bool awaitAnswer(PulseConnection& connection, pa_operation* operation,
                 const std::function<bool()>& answered) {
  if (operation == nullptr) return false;
  connection.waitUntil(
      [&] { return answered() || pa_operation_get_state(operation) != PA_OPERATION_RUNNING; },
      kAnswerTimeoutMs);
  // Once cancelled, its callback can't run later, after the caller has returned.
  if (pa_operation_get_state(operation) == PA_OPERATION_RUNNING) pa_operation_cancel(operation);
  pa_operation_unref(operation);
  return answered();
}

}  // namespace sonelka::platform
