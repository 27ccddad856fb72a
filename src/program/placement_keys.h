#pragma once
// A window's place in the settings file: its prefix and ".Top", ".Left", ".Width",
// ".Height", in twips.

#include <QString>

#include "platform/toolkit/placement.h"

namespace sonelka {

namespace platform {
class Form;
}
class Program;

// Where windows stand before any stored place applies (top 1500, left 0, 6400 x 2500).
inline constexpr platform::Placement kDefaultWindowPlacement{1500, 0, 6400, 2500};

// Applies each stored value that passes the shared placement rule; the others keep the
// window's current value.
void applyStoredPlacement(Program& program, platform::Form& window, const QString& prefix);

void writePlacementKeys(Program& program, const QString& prefix, const platform::Placement& place);

// A window's place as its load step sets it: the defaults, then each stored value that
// passes the placement rule; without a settings file the defaults are written instead.
// True when there is a settings file.
bool placeLoadingWindow(Program& program, platform::Form& window, const QString& prefix,
                        const platform::Placement& defaults);

}  // namespace sonelka
