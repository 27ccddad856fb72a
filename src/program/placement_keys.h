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

}  // namespace sonelka
