#pragma once
// A mixer for the window tests: its devices and volumes are what the test puts in the
// fields, and every call that changes something is logged in order: "Open", "Count",
// "Select=<id>", "Master=<value>", "Wave=<left>,<right>". Copyable, so a test can set one
// up before the program starts.

#include <QList>
#include <QStringList>
#include <optional>

#include "platform/audio/mixer.h"

namespace sonelka::testing {

class ScriptedMixer : public platform::Mixer {
 public:
  bool serverAnswers = true;
  // nullopt: no default sink.
  std::optional<platform::MasterControl> control =
      platform::MasterControl{QStringLiteral("speakers"), kFullScale};
  long master = kFullScale;
  // One entry a WAVE-out device; nullopt: its name cannot be told.
  QList<std::optional<QString>> devices = {QStringLiteral("Speakers")};
  // nullopt: the WAVE-out volume cannot be read.
  std::optional<platform::StereoVolume> wave =
      platform::StereoVolume{static_cast<quint16>(kFullScale), static_cast<quint16>(kFullScale)};
  QStringList log;
  // What followChanges() was given last.
  std::function<void()> changed;

  bool open() override;
  std::optional<platform::MasterControl> findMasterControl() override;
  long masterValue(const platform::MasterControl& control) override;
  bool setMasterValue(const platform::MasterControl& control, long value) override;
  int waveOutDeviceCount() override;
  std::optional<QString> waveOutDeviceName(int deviceId) override;
  void selectWaveOutDevice(int deviceId) override;
  std::optional<platform::StereoVolume> waveOutVolume() override;
  void setWaveOutVolume(platform::StereoVolume volume) override;
  void followChanges(std::function<void()> changed) override;

  // The server reports a change, as after another program set a volume.
  void reportChange();
};

}  // namespace sonelka::testing
