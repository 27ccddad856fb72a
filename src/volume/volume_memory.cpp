#include "volume/volume_memory.h"

namespace sonelka {

// The volume files come with the volume window; until then a track keeps whatever
// volume is set.
void SaveTrackVolume(Program&) {}
void RestoreTrackVolume(Program&) {}

}  // namespace sonelka
