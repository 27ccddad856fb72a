/*
 * Plays a mixer from fields the test sets, so its answers follow from them. A command is logged
 * before those fields are looked at, so the log also shows attempts that were refused and changed
 * nothing. followChanges() keeps the callback that reportChange() runs later.
 */
#include "fakes/scripted_mixer.h"

namespace sonelka::testing {

bool ScriptedMixer::open() {
  log << QStringLiteral("Open");
  return serverAnswers;
}

std::optional<platform::MasterControl> ScriptedMixer::findMasterControl() {
  return serverAnswers ? control : std::nullopt;
}

long ScriptedMixer::masterValue(const platform::MasterControl&) {
  return serverAnswers && control ? master : 0;
}

bool ScriptedMixer::setMasterValue(const platform::MasterControl&, long value) {
  log << QStringLiteral("Master=%1").arg(value);
  if (!serverAnswers || !control) return false;
  master = value;
  return true;
}

int ScriptedMixer::waveOutDeviceCount() {
  log << QStringLiteral("Count");
  return serverAnswers ? static_cast<int>(devices.size()) : 0;
}

std::optional<QString> ScriptedMixer::waveOutDeviceName(int deviceId) {
  // An id outside the list, such as -1 or 1 with one device, also gives nullopt, the same as a
  // device whose name cannot be told.
  return devices.value(deviceId, std::nullopt);
}

void ScriptedMixer::selectWaveOutDevice(int deviceId) { log << QStringLiteral("Select=%1").arg(deviceId); }

std::optional<platform::StereoVolume> ScriptedMixer::waveOutVolume() {
  return serverAnswers ? wave : std::nullopt;
}

void ScriptedMixer::setWaveOutVolume(platform::StereoVolume volume) {
  log << QStringLiteral("Wave=%1,%2").arg(volume.left).arg(volume.right);
  if (serverAnswers && wave) wave = volume;
}

void ScriptedMixer::followChanges(std::function<void()> changedNow) { changed = std::move(changedNow); }

void ScriptedMixer::reportChange() {
  if (changed) changed();
}

}  // namespace sonelka::testing
