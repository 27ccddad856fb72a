#include "volume/volume_scale.h"

#include "platform/audio/mixer.h"

namespace sonelka {

long waveValueForBar(int bar) { return (kBarSilent - bar) * platform::Mixer::kFullScale / kBarSilent; }

// To the nearest percent rather than down: the device value a bar gives lies just below
// its percent, and a bar that rounded it down would come back one step quieter each time
// the present volume is shown again (every track without a remembered volume).
int barForWaveValue(long value) {
  const long full = platform::Mixer::kFullScale;
  return kBarSilent - static_cast<int>((value * kBarSilent * 2 + full) / (full * 2));
}

long masterValueForBar(int bar, long maximum) { return (kBarSilent - bar) * maximum / kBarSilent; }

int barForMasterValue(long value, long maximum) {
  if (maximum == 0) return kBarLoudest;
  return static_cast<int>((maximum - value) * kBarSilent / maximum);
}

}  // namespace sonelka
