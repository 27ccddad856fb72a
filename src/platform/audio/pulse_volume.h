#pragma once
// Between the program's 0..65535 volume scale and libpulse volumes, and waiting for the
// server's answer to a question about volumes.
//
// The scale is linear in the server's volume: 0 is muted, 65535 is PA_VOLUME_NORM (100 %);
// a volume above 100 % reads as 65535. Every value of the scale comes back unchanged from
// a round trip through the server.

#include <pulse/channelmap.h>
#include <pulse/operation.h>
#include <pulse/volume.h>

#include <functional>

#include "platform/audio/mixer.h"

namespace sonelka::platform {

class PulseConnection;

pa_volume_t toPulseVolume(long value);
long fromPulseVolume(pa_volume_t volume);

// Left and right onto the channels of map (centre and LFE get their mean) and back.
pa_cvolume toChannelVolumes(StereoVolume volume, const pa_channel_map& map);
StereoVolume fromChannelVolumes(const pa_cvolume& volumes, const pa_channel_map& map);

// Lock held, not on the mainloop thread: waits for answered() to hold after starting
// operation (a short timeout when the server does not answer); an operation not answered
// in time is cancelled, so its callback never runs afterwards. Takes the operation's
// reference. False when operation is nullptr or no answer came.
bool awaitAnswer(PulseConnection& connection, pa_operation* operation, const std::function<bool()>& answered);

}  // namespace sonelka::platform
