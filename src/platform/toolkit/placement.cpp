/*
 * Checks stored window places against the primary screen, parsing the text as a fixed-point
 * number, and decides by size whether a place may be recorded.
 */
#include "platform/toolkit/placement.h"

#include "platform/files/numeric_text.h"
#include "platform/toolkit/screen_metrics.h"

namespace sonelka::platform {

std::optional<double> storedPlacementValue(const QString& stored, PlacementAxis axis) {
  const std::optional<Fixed4> value = parseNumber(stored);
  if (!value) return std::nullopt;
  const ScreenMetrics screen = primaryScreenMetrics();
  const long long limit = axis == PlacementAxis::Vertical ? screen.heightTwips : screen.widthTwips;
  // The limit is scaled to fixed point, keeping the comparison exact; a value equal to the
  // screen's size is refused.
  if (*value >= limit * kFixed4One) return std::nullopt;
  return static_cast<double>(*value) / kFixed4One;
}

bool placementRecordable(double widthTwips, double heightTwips) {
  return widthTwips > 2400 && heightTwips > 360;
}

}  // namespace sonelka::platform
