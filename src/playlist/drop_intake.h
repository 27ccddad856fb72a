#pragma once
// The drop intake shared by the player, playlist, chooser, text and picture windows: a
// dropped folder becomes the playlist folder, a dropped WAVE file makes its folder the
// playlist folder and itself the current entry. Drops never touch the folder history
// and never start playback.

#include <QString>

class QMimeData;

namespace sonelka {

class Program;

// Takes the first dropped path that is a folder or a track (a ".WAV" file, or one of the
// other formats when the option is on); other files, and FIFOs, sockets and devices, are
// skipped. The start-up makes it the program's DropStep.
void AcceptDrop(Program& program, const QMimeData& data);

// Makes the playlist entry shown as name current: the one spelled exactly so, else the
// first equal to it without regard to case; nothing changes when none is.
void SelectDroppedFile(Program& program, const QString& name);

}  // namespace sonelka
