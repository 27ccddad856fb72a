#pragma once
// The shared window placement rule. A stored place applies only when it is numeric and
// smaller than the screen's height (top, height) or width (left, width); a place is
// recorded only while the window is wider than 2400 and higher than 360 twips, so a
// minimised window never overwrites it.

#include <QString>
#include <optional>

namespace sonelka::platform {

enum class PlacementAxis { Vertical, Horizontal };  // top/height vs left/width

// The value to apply for stored text, or nullopt to keep the current one.
std::optional<double> storedPlacementValue(const QString& stored, PlacementAxis axis);

bool placementRecordable(double widthTwips, double heightTwips);

struct Placement {
  double top = 0, left = 0, width = 0, height = 0;
};

}  // namespace sonelka::platform
