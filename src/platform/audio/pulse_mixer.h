#pragma once
// The mixer over libpulse, on the transport's server connection (so a volume change and
// the samples after it reach the server in order). Master mode works on the sink that
// was the default sink when findMasterControl() ran; WAVE mode on the transport's stream.
// Thread and lifecycle rules are Mixer's; destroy it before the transport.

#include <pulse/def.h>
#include <pulse/volume.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <memory>
#include <vector>

#include "platform/audio/mixer.h"

namespace sonelka::platform {

class PulseConnection;
class PulseTransport;
class PulseVolumeSender;

class PulseMixer : public Mixer {
 public:
  explicit PulseMixer(PulseTransport& transport);
  ~PulseMixer() override;

  bool open() override;
  std::optional<MasterControl> findMasterControl() override;
  long masterValue(const MasterControl& control) override;
  bool setMasterValue(const MasterControl& control, long value) override;

  int waveOutDeviceCount() override;
  std::optional<QString> waveOutDeviceName(int deviceId) override;
  void selectWaveOutDevice(int deviceId) override;
  std::optional<StereoVolume> waveOutVolume() override;
  void setWaveOutVolume(StereoVolume volume) override;
  void followChanges(std::function<void()> changed) override;

  // Master volume calls started so far (the bench checks that bursts coalesce).
  int masterCallsStarted() const;

 private:
  struct Sink {
    uint32_t index = 0;
    QByteArray name;
    QString description;
  };
  // Lock held. The sink's channel volumes, nullopt when it cannot be read.
  std::optional<pa_cvolume> readSinkVolume(const QByteArray& name);
  // Audio thread, lock held: one server event.
  void onServerChange(pa_subscription_event_type_t event);

  PulseTransport& transport_;
  std::shared_ptr<PulseConnection> connection_;
  std::unique_ptr<PulseVolumeSender> masterSender_;  // lock held
  std::vector<Sink> sinks_;                          // the last count, in index order
  // What findMasterControl() found, given back exactly when its value is set again (the
  // exit restore): the scale cannot tell every server volume apart, nor hold a balance.
  QByteArray foundSink_;
  pa_cvolume foundVolume_{};
  long foundValue_ = -1;
  // The channel balance last read, kept through a silent volume.
  pa_cvolume balance_{};
  // Changes go to the UI thread as queued calls to this object, so none runs after the
  // mixer is gone.
  QObject changeReceiver_;
  std::function<void()> changed_;
  bool changePosted_ = false;  // lock held: a call is on its way
};

}  // namespace sonelka::platform
