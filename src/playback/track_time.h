#pragma once
// Time texts and position-bar arithmetic. A bar holds at most 32767 units, so tracks
// longer than that many milliseconds are scaled onto it.

#include <QString>

namespace sonelka {

// "m:ss": whole minutes without leading zeros (not split into hours), two-digit seconds.
QString minutesSecondsText(qint64 milliseconds);

struct PositionBarScale {
  int maximum = 1;
  int smallStep = 1;
  int largeStep = 1;
};

inline constexpr int kBarUnits = 32767;

PositionBarScale positionBarScale(qint64 lengthMs);

// Where a bar value points in the track, in milliseconds.
qint64 seekTargetForBar(int barValue, qint64 lengthMs);
// The bar value that shows a position.
int barValueForPosition(qint64 positionMs, qint64 lengthMs);

}  // namespace sonelka
