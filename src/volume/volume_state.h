#pragma once
// The volume device state the volume window finds when it loads.

namespace sonelka {

struct VolumeDeviceState {
  bool MixerUnavailable = false;
  bool MasterVolumeUnavailable = false;
  long MixerControlMax = 65535;
  long InitialMasterVolume = 0;
  int InitialWaveLeft = 0;
  int InitialWaveRight = 0;
  long LastWaveVolumeSet = -1;
  int WaveDeviceId = 0;
};

}  // namespace sonelka
