/*
 * Restores and stores a companion window's place and file path, both under the key the caller
 * passes.
 */
#include "companion/companion_place.h"

#include "platform/toolkit/form.h"
#include "program/placement_keys.h"
#include "program/program.h"

namespace sonelka {

void loadCompanionPlace(Program& program, platform::Form& window, const QString& key, QString& currentPath) {
  window.setPlacement(kDefaultWindowPlacement);
  if (program.settingsFileExists()) {
    applyStoredPlacement(program, window, key);
    // A path already set, as by a track opened before the window, wins over the stored one.
    if (currentPath.isEmpty()) currentPath = program.readOption(key);
  } else {
    // Reads the place back from the window, so what is stored is what it really took.
    writePlacementKeys(program, key, window.placement());
    program.writeOption(key, currentPath);
  }
}

void saveCompanionPlace(Program& program, const QString& key, const platform::Placement& place,
                        const QString& currentPath) {
  if (!program.settingsFileExists()) return;
  writePlacementKeys(program, key, place);
  program.writeOption(key, currentPath);
}

}  // namespace sonelka
