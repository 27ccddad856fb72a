#pragma once
// Opening and playing a track on the player's transport.

#include <QString>

namespace sonelka {

class Program;

// Closes what is open and opens path, which becomes CurrentWavePath, setting up the
// player for it. A file that cannot be opened is reported and leaves nothing open;
// returns false then.
bool LoadTrack(Program& program, const QString& path);

// LoadTrack's steps after a successful open; run when the opened track is heard.
void ShowLoadedTrack(Program& program);

// Plays the loaded track, with the status notification every second.
void PlayLoadedTrack(Program& program);

// LoadTrack, then plays it. Plays nothing when the load failed.
void PlayTrack(Program& program, const QString& path);
// The same for CurrentWavePath: the track loaded again and played from its start.
void PlayTrack(Program& program);

// Tells the user what a transport error number means.
void ShowMciError(Program& program, int errorNumber);

// Tells the user the sound server went away under the track; the next Play connects again.
void ShowSoundServerLost(Program& program);

}  // namespace sonelka
