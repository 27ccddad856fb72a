#pragma once
// Access to the master and WAVE-out volumes, and the device check the volume window runs
// when it loads. The state lives in Program::volume.

#include <optional>

class QScrollBar;

namespace sonelka {

class Program;

// The option asks for a volume and the device check has not failed.
bool VolumeControlUsable(Program& program);

// Master mode: finds the master volume control into MasterVolumeControl.
bool FindMixerControl(Program& program);
long GetMixerValue(Program& program);  // 0 when it cannot be read
bool SetMixerValue(Program& program, long value);

// WAVE mode, on WaveDeviceId. The left channel, 0 when it cannot be read.
long GetWaveOutVolume(Program& program);
// Both channels, clamped to 0..65535 and kept in LastWaveVolumeSet.
void SetWaveOutVolume(Program& program, long value);
// Both channels back to InitialWaveLeft and InitialWaveRight.
void RestoreWaveOutVolume(Program& program);

// The device check: opens the device of the volume mode and records its starting
// volume. A failure disables bar, sets its flag, tells the user and returns false.
bool OpenVolumeDevice(Program& program, QScrollBar& bar);

// With several WAVE-out devices: asks which one; nullopt when the user gives no answer.
std::optional<int> ChooseWaveDevice(Program& program);

// Shut-down: the volume found by the device check, back on the device it was found on.
void RestoreStartingVolume(Program& program);

}  // namespace sonelka
