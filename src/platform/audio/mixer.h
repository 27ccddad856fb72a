#pragma once
// The volumes the program controls on the sound server, on the 0..65535 scale of the
// classic mixer and WAVE-out functions:
//   master    the volume of the sink that was the server's default sink when
//             findMasterControl() ran (a control is bound to that sink for good);
//   WAVE out  the volume of the program's own playback stream, left and right, kept
//             while no stream exists and given to each new stream before its first
//             sample. The WAVE-out devices are the server's sinks in index order; the
//             chosen one is where playback goes.
//
// Threads: UI thread only. No call waits longer than about one server round trip
// (bounded by a short timeout when the server does not answer): reads ask the server and
// wait for its answer; sets are sent without waiting, and a set made while an earlier
// one is still on its way replaces any set waiting behind it, so a burst of changes costs
// at most two server calls. Every set made before a track's first sample is written
// reaches the server before that sample.
//
// Changes made elsewhere (another program, the desktop's volume control) are reported as
// they happen, not polled: see followChanges().
//
// Lifecycle: construct; open() (master mode) or waveOutDeviceCount() (WAVE mode) connects
// to the server when there is no connection, no other call does; then any number of reads
// and sets; destroy after the last call. A server that goes away makes reads fail (0 or
// nullopt) and sets do nothing.

#include <QString>
#include <QtGlobal>
#include <functional>
#include <optional>

namespace sonelka::platform {

struct StereoVolume {
  quint16 left = 0;
  quint16 right = 0;
  friend bool operator==(const StereoVolume&, const StereoVolume&) = default;
};

// The master volume control: which sink, and its range (0 to maximum).
struct MasterControl {
  QString id;
  long maximum = 0;
};

class Mixer {
 public:
  static constexpr long kFullScale = 65535;

  virtual ~Mixer() = default;

  // True when the sound server answers (the classic "mixer device 0" opened).
  virtual bool open() = 0;
  // The master volume control, or nullopt when there is no default sink.
  virtual std::optional<MasterControl> findMasterControl() = 0;
  // 0 when it cannot be read.
  virtual long masterValue(const MasterControl& control) = 0;
  // False when the value could not be sent.
  virtual bool setMasterValue(const MasterControl& control, long value) = 0;

  // Counts the WAVE-out devices anew (0 without a server).
  virtual int waveOutDeviceCount() = 0;
  // The name of a device of the last count; nullopt when it cannot be told.
  virtual std::optional<QString> waveOutDeviceName(int deviceId) = 0;
  // Playback goes to this device from now on (a stream that plays moves there).
  virtual void selectWaveOutDevice(int deviceId) = 0;
  // nullopt when it cannot be read.
  virtual std::optional<StereoVolume> waveOutVolume() = 0;
  virtual void setWaveOutVolume(StereoVolume volume) = 0;

  // From now on changed runs on the UI thread soon after the server reports that a sink
  // (the master control's among them) or a playback stream changed, by any client, this
  // program too; changes in a row may come as one call. The reads tell what changed. Takes
  // effect once the server is connected; nullptr stops it.
  virtual void followChanges(std::function<void()> changed) = 0;
};

}  // namespace sonelka::platform
