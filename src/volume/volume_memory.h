#pragma once
// Each track's remembered volume, in "volume.ini" (master mode) or "volume_wave.ini"
// (WAVE mode) in the mirror folder of its music folder: section "volume", the track's
// file name as the key, the volume in percent (100 minus the volume bar) as the value.
//
// A name the INI form cannot hold as a key (holding "=" or a line break, beginning with
// ";" or "[", or with blanks at either end, which a key loses) is neither remembered nor
// looked up, and nothing is said about it.

#include <QString>

namespace sonelka {

class Program;

// Remembers the volume bar for the track the transport has open.
void SaveTrackVolume(Program& program);
// Shows the device's present volume on the bar, then the volume remembered for the open
// track; the bar sets the device.
void RestoreTrackVolume(Program& program);

bool trackNameHoldableAsKey(const QString& name);

inline const QString kMasterVolumeFileName = QStringLiteral("volume.ini");
inline const QString kWaveVolumeFileName = QStringLiteral("volume_wave.ini");
inline const QString kVolumeSection = QStringLiteral("volume");

}  // namespace sonelka
