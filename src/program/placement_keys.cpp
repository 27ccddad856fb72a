/*
 * Carries a window's position and size between the settings file and the form. One table drives
 * both directions, so reading and writing use the same keys.
 */
#include "program/placement_keys.h"

#include "platform/files/numeric_text.h"
#include "platform/toolkit/form.h"
#include "program/program.h"
#include "program/setting_keys.h"

namespace sonelka {

namespace {

struct PlacementKey {
  const char16_t* part;
  double platform::Placement::*field;
  platform::PlacementAxis axis;
};
// A row added here is both read and written; its axis picks the rule a stored value must pass.
constexpr PlacementKey kPlacementKeys[] = {
    {u"Top", &platform::Placement::top, platform::PlacementAxis::Vertical},
    {u"Left", &platform::Placement::left, platform::PlacementAxis::Horizontal},
    {u"Width", &platform::Placement::width, platform::PlacementAxis::Horizontal},
    {u"Height", &platform::Placement::height, platform::PlacementAxis::Vertical},
};

}  // namespace

void applyStoredPlacement(Program& program, platform::Form& window, const QString& prefix) {
  // Starting from the window's current place lets a missing or rejected key keep its value, and
  // the window is then placed once with all four.
  platform::Placement place = window.placement();
  for (const PlacementKey& key : kPlacementKeys) {
    const QString stored = program.readOption(keys::placementKey(prefix, key.part));
    if (auto value = platform::storedPlacementValue(stored, key.axis)) place.*key.field = *value;
  }
  window.setPlacement(place);
}

void writePlacementKeys(Program& program, const QString& prefix, const platform::Placement& place) {
  for (const PlacementKey& key : kPlacementKeys) {
    program.writeOption(keys::placementKey(prefix, key.part), platform::formatMeasure(place.*key.field));
  }
}

bool placeLoadingWindow(Program& program, platform::Form& window, const QString& prefix,
                        const platform::Placement& defaults) {
  // Must come before the stored values, since applyStoredPlacement fills its gaps from the
  // window's current place.
  window.setPlacement(defaults);
  if (!program.settingsFileExists()) {
    writePlacementKeys(program, prefix, defaults);
    return false;
  }
  applyStoredPlacement(program, window, prefix);
  return true;
}

}  // namespace sonelka
