#pragma once
// Files dropped on any window go to the program's DropStep, the playlist's intake, so
// the windows below the playlist do not include it.

#include "platform/toolkit/file_drop_route.h"

class QMimeData;
class QWidget;

namespace sonelka {

class Program;

// Copy when data offers a file list and the source allows copying, else none.
platform::DropEffect ShowDropEffect(const QMimeData& data, platform::DropEffect offered);

// Binds target's drop to the program's DropStep and its drag-over to ShowDropEffect.
void RouteDropsToIntake(Program& program, QWidget& target);

}  // namespace sonelka
