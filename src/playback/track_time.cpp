/*
 * Converts between track milliseconds and position-bar units and writes times as text. Up to 32767
 * ms one unit is one millisecond; a longer track is scaled, so both conversions need the length
 * the bar was set up with.
 */
#include "playback/track_time.h"

#include "platform/files/numeric_text.h"

namespace sonelka {

namespace {
// A bar step: the rounded share of the length, never below 1.
int stepFor(qint64 lengthMs, int divisor) {
  const double share = static_cast<double>(lengthMs) / divisor;
  if (share < 1) return 1;
  // Halves go to the even number: 250 ms / 100 = 2.5 gives 2.
  const long long step = platform::roundHalfEven(share);
  return step < 1 ? 1 : static_cast<int>(step);
}
}  // namespace

QString minutesSecondsText(qint64 milliseconds) {
  const qint64 seconds = milliseconds / 1000;
  const qint64 minutes = seconds / 60;
  // Minutes run past 59: 3725000 ms gives "62:05".
  return QString::number(minutes) + u':' + QString::number(seconds - 60 * minutes).rightJustified(2, u'0');
}

PositionBarScale positionBarScale(qint64 lengthMs) {
  if (lengthMs > kBarUnits) return PositionBarScale{kBarUnits, 328, 33};
  PositionBarScale scale;
  scale.maximum = lengthMs < 1 ? 1 : static_cast<int>(lengthMs);
  scale.smallStep = stepFor(lengthMs, 100);
  scale.largeStep = stepFor(lengthMs, 10);
  return scale;
}

qint64 seekTargetForBar(int barValue, qint64 lengthMs) {
  if (lengthMs < kBarUnits + 1) return barValue;
  // For 65534 ms, bar value 16384 gives 32768 ms, and barValueForPosition turns that back into
  // 16384.
  const double target = static_cast<double>(barValue) * lengthMs / kBarUnits;
  if (target > lengthMs) return lengthMs - 1000;
  return platform::roundHalfEven(target);
}

int barValueForPosition(qint64 positionMs, qint64 lengthMs) {
  if (lengthMs < kBarUnits + 1) return static_cast<int>(positionMs);
  const double value = static_cast<double>(positionMs) * kBarUnits / lengthMs;
  if (value > kBarUnits) return kBarUnits;
  return static_cast<int>(platform::roundHalfEven(value));
}

}  // namespace sonelka
