#pragma once
// The drop intake shared by the player, playlist, chooser, text and picture windows: a
// dropped folder becomes the playlist folder, a dropped WAVE file makes its folder the
// playlist folder and itself the current entry. Drops never touch the folder history
// and never start playback.

#include <QString>

#include "platform/toolkit/file_drop_route.h"

class QMimeData;
class QWidget;

namespace sonelka {

class Program;

// Takes the first dropped path that is a folder or a track (a ".WAV" file, or one of the
// other formats when the option is on); other files, and FIFOs, sockets and devices, are
// skipped.
void AcceptDrop(Program& program, const QMimeData& data);

// Copy when data offers a file list and the source allows copying, else none.
platform::DropEffect ShowDropEffect(const QMimeData& data, platform::DropEffect offered);

// Makes the playlist entry shown as name current: the one spelled exactly so, else the
// first equal to it without regard to case; nothing changes when none is.
void SelectDroppedFile(Program& program, const QString& name);

// Binds target's drop and drag-over events to AcceptDrop and ShowDropEffect.
void RouteDropsToIntake(Program& program, QWidget& target);

}  // namespace sonelka
