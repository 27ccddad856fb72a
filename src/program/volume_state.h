#pragma once
// The volume device state the volume window's device check leaves behind.

#include <QtGlobal>

#include "platform/audio/mixer.h"
#include "program/option_values.h"

namespace sonelka {

struct VolumeDeviceState {
  platform::Mixer* MixerHandle = nullptr;  // the mixer, once opened in master mode
  platform::MasterControl MasterVolumeControl;
  long MixerControlMax = 0;  // 0 until a master control is found
  long InitialMasterVolume = 0;
  int WaveDeviceId = 0;
  quint16 InitialWaveLeft = 0;
  quint16 InitialWaveRight = 0;
  long LastWaveVolumeSet = 0;
  bool MixerUnavailable = false;
  bool MasterVolumeUnavailable = false;
  // The mode the check ran for: the exit puts back that device's volume even when the
  // options have changed the mode since.
  VolumeMode CheckedMode = VolumeMode::None;
  // The volume window's outer height less its bar's, measured when it loads.
  double VolumeFrameHeight = 0;
};

}  // namespace sonelka
