#pragma once
// The volume of the transport's playback stream: the WAVE-out volume. It is kept while no
// stream exists and given to each new stream when it connects; a live stream gets a
// change at once (coalesced, PulseVolumeSender). Never set: new streams take the
// server's choice.
//
// Threads: every method with the mainloop lock held, on the UI thread. Lifecycle: owned
// by the transport, destroyed before its connection.

#include <pulse/stream.h>

#include <optional>

#include "platform/audio/mixer.h"
#include "platform/audio/pulse_volume_sender.h"

namespace sonelka::platform {

class PulseConnection;

class PulseStreamVolume {
 public:
  explicit PulseStreamVolume(PulseConnection& connection);

  // Keeps volume and sends it to live, a stream that is ready (or nullptr).
  void set(StereoVolume volume, pa_stream* live);
  // For pa_stream_connect_playback: the kept volume on map's channels, or nullptr when
  // none was set. The pointer stays valid until the next call.
  const pa_cvolume* forNewStream(const pa_channel_map& map);
  // The volume of live as the server has it (waits for the answer); without a stream,
  // the kept volume or full volume. nullopt when the server does not answer.
  std::optional<StereoVolume> read(pa_stream* live);

 private:
  PulseConnection& connection_;
  PulseVolumeSender sender_;
  std::optional<StereoVolume> kept_;
  pa_cvolume newStreamVolume_{};
};

}  // namespace sonelka::platform
