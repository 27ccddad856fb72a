#pragma once
// The scale between the volume window's bar (0 at the top, loudest, to 100, silent) and
// device values. Divisions drop their remainder, except that a WAVE-out value goes to the
// nearest bar value.

namespace sonelka {

constexpr int kBarLoudest = 0;
constexpr int kBarSilent = 100;

// WAVE out: 0..65535 on each channel; the bar follows the left one.
long waveValueForBar(int bar);
int barForWaveValue(long value);

// Master: 0..maximum; a control without range reads as the loudest bar.
long masterValueForBar(int bar, long maximum);
int barForMasterValue(long value, long maximum);

}  // namespace sonelka
