/*
 * Opens the volume device for the chosen mode, reads and sets its level, and puts the starting
 * level back. OpenVolumeDevice comes first: it leaves the handle, the starting levels and the
 * failure flags in program.volume, which the other functions rely on. Master mode works through
 * the stored handle and control, wave mode through the program's mixer directly.
 */
#include "volume/volume_device.h"

#include <QScrollBar>
#include <algorithm>

#include "platform/files/numeric_text.h"
#include "program/program.h"

namespace sonelka {

namespace {

using platform::Mixer;

quint16 fullScaleChannel(long value) {
  // Clamped before the cast, as 65536 would otherwise wrap to 0 and -1 to 65535.
  return static_cast<quint16>(std::clamp<long>(value, 0, Mixer::kFullScale));
}

}  // namespace

bool VolumeControlUsable(Program& program) {
  // A master mode without a master control is unusable too: nothing could be read.
  return program.options.VolumeUse != VolumeMode::None && !program.volume.MixerUnavailable &&
         !program.volume.MasterVolumeUnavailable;
}

// Needs the handle that OpenVolumeDevice stores; when no control is found, the stored one is left
// as it was.
bool FindMixerControl(Program& program) {
  Mixer* mixer = program.volume.MixerHandle;
  const std::optional<platform::MasterControl> control = mixer ? mixer->findMasterControl() : std::nullopt;
  if (!control) return false;
  program.volume.MasterVolumeControl = *control;
  return true;
}

long GetMixerValue(Program& program) {
  Mixer* mixer = program.volume.MixerHandle;
  // The 0 given without a mixer looks the same as a level of 0.
  return mixer ? mixer->masterValue(program.volume.MasterVolumeControl) : 0;
}

bool SetMixerValue(Program& program, long value) {
  Mixer* mixer = program.volume.MixerHandle;
  return mixer && mixer->setMasterValue(program.volume.MasterVolumeControl, value);
}

long GetWaveOutVolume(Program& program) {
  Mixer* mixer = program.mixer();
  const std::optional<platform::StereoVolume> volume = mixer ? mixer->waveOutVolume() : std::nullopt;
  // The left channel stands for both.
  return volume ? volume->left : 0;
}

void SetWaveOutVolume(Program& program, long value) {
  const quint16 channel = fullScaleChannel(value);
  // Keeps the clamped value, and does so even when there is no mixer to set.
  program.volume.LastWaveVolumeSet = channel;
  if (Mixer* mixer = program.mixer()) mixer->setWaveOutVolume({channel, channel});
}

// Gives each channel its own starting level back, whereas SetWaveOutVolume sets both alike.
void RestoreWaveOutVolume(Program& program) {
  if (Mixer* mixer = program.mixer())
    mixer->setWaveOutVolume({program.volume.InitialWaveLeft, program.volume.InitialWaveRight});
}

// Needs a mixer; OpenVolumeDevice calls this only after counting more than one device. It asks
// again until the answer is a listed number, or empty, which gives up.
std::optional<int> ChooseWaveDevice(Program& program) {
  Mixer& mixer = *program.mixer();
  for (;;) {
    const int count = mixer.waveOutDeviceCount();
    QString list;
    for (int id = 0; id < count; ++id) {
      // A device without a name is left off the list and so cannot be chosen.
      if (const std::optional<QString> name = mixer.waveOutDeviceName(id))
        list += QStringLiteral("\r\n") + QString::number(id) + u':' + *name;
    }
    const QString answer = program.dialogs().inputBox(list);
    if (answer.isEmpty()) return std::nullopt;
    const std::optional<long long> chosen = platform::toWholeNumber(answer);
    if (!chosen) continue;
    // The line break and the colon make the whole number match: 1 is not found in a line starting
    // "11:".
    if (list.contains(QStringLiteral("\r\n") + QString::number(*chosen) + u':'))
      return static_cast<int>(*chosen);
  }
}

bool OpenVolumeDevice(Program& program, QScrollBar& bar) {
  VolumeDeviceState& state = program.volume;
  // Clears the flags of an earlier check, which would otherwise keep the volume unusable after a
  // success.
  state.MixerUnavailable = false;
  state.MasterVolumeUnavailable = false;
  const VolumeMode mode = program.options.VolumeUse;
  state.CheckedMode = mode;
  // The flag is set before the box opens, so code running meanwhile already finds the volume
  // unusable. An empty message shows no box, as when the user gives up the device choice.
  const auto fail = [&](bool& flag, const QString& message) {
    bar.setEnabled(false);
    flag = true;
    if (!message.isEmpty()) program.dialogs().messageBox(message);
    return false;
  };
  Mixer* mixer = program.mixer();

  if (mode == VolumeMode::Master) {
    if (mixer == nullptr || !mixer->open())
      return fail(state.MixerUnavailable, QStringLiteral("ミキサーデバイスが使用できません"));
    state.MixerHandle = mixer;
  }
  if (mode == VolumeMode::Wave) {
    const int count = mixer ? mixer->waveOutDeviceCount() : 0;
    if (count == 0)
      return fail(state.MixerUnavailable, QStringLiteral("ＷＡＶＥボリュームデバイスがありません"));
    if (count == 1) {
      state.WaveDeviceId = 0;
    } else {
      const std::optional<int> chosen = ChooseWaveDevice(program);
      if (!chosen) return fail(state.MixerUnavailable, QString());
      state.WaveDeviceId = *chosen;
      mixer->selectWaveOutDevice(state.WaveDeviceId);
    }
    // Read after the device is selected, so the starting levels belong to the chosen one.
    const std::optional<platform::StereoVolume> volume = mixer->waveOutVolume();
    if (!volume) return fail(state.MixerUnavailable, QStringLiteral("ＷＡＶＥボリュームが取得できません"));
    state.InitialWaveLeft = volume->left;
    state.InitialWaveRight = volume->right;
  }
  if (mode == VolumeMode::Master) {
    // Relies on the handle stored in the first master step.
    if (!FindMixerControl(program))
      return fail(state.MasterVolumeUnavailable, QStringLiteral("主ボリュームが取得できません"));
    state.MixerControlMax = state.MasterVolumeControl.maximum;
    state.InitialMasterVolume = GetMixerValue(program);
  }
  // Mode None also ends here with true, although no device was opened.
  return true;
}

void RestoreStartingVolume(Program& program) {
  const VolumeDeviceState& state = program.volume;
  // After a failed check the starting levels may not have been read, so nothing is put back.
  if (state.MixerUnavailable || state.MasterVolumeUnavailable) return;
  if (state.CheckedMode == VolumeMode::Master) SetMixerValue(program, state.InitialMasterVolume);
  if (state.CheckedMode == VolumeMode::Wave) RestoreWaveOutVolume(program);
}

}  // namespace sonelka
