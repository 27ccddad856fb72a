#pragma once
// Each track's remembered volume, kept in the mirror folder of its music folder.

namespace sonelka {

class Program;

// Remembers the volume for the track the transport has open.
void SaveTrackVolume(Program& program);
// Sets the volume remembered for the open track.
void RestoreTrackVolume(Program& program);

}  // namespace sonelka
