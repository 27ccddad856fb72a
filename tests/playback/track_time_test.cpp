/*
 * Checks how track times in milliseconds become text, and how they map to and from a position bar
 * that runs to at most 32767 units.
 */
#include "playback/track_time.h"

#include <gtest/gtest.h>

namespace sonelka {
namespace {

TEST(TrackTime, MinutesSecondsText) {
  struct Row {
    qint64 ms;
    const char16_t* text;
  };
  // Seconds are cut, not rounded, so 4999 ms reads 0:04, and minutes run on past 59.
  const Row rows[] = {
      {245000, u"4:05"}, {4999, u"0:04"}, {4500000, u"75:00"}, {0, u"0:00"}, {59999, u"0:59"}};
  for (const Row& row : rows) {
    SCOPED_TRACE(row.ms);
    EXPECT_EQ(minutesSecondsText(row.ms), QString::fromUtf16(row.text));
  }
}

TEST(TrackTime, PositionBarScale) {
  struct Row {
    const char* name;
    qint64 length;
    int maximum, small, large;
  };
  // The small step is a hundredth of the maximum, rounded half to even: 250 gives 2.5, then 2. For
  // 50 it gives 0.5, then 0, which is raised to 1.
  const Row rows[] = {
      {"twenty seconds", 20000, 20000, 200, 2000},
      {"fifty milliseconds", 50, 50, 1, 5},
      {"empty", 0, 1, 1, 1},
      {"exactly a bar", 32767, 32767, 328, 3277},
      {"ten minutes", 600000, 32767, 328, 33},
      {"half step rounds to even", 250, 250, 2, 25},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const PositionBarScale scale = positionBarScale(row.length);
    EXPECT_EQ(scale.maximum, row.maximum);
    EXPECT_EQ(scale.smallStep, row.small);
    EXPECT_EQ(scale.largeStep, row.large);
  }
}

TEST(TrackTime, BarAndPositionOfALongTrack) {
  const qint64 tenMinutes = 600000;
  EXPECT_EQ(barValueForPosition(300000, tenMinutes), 16384);  // 16383.5 goes to even
  EXPECT_EQ(barValueForPosition(tenMinutes + 5000, tenMinutes), 32767);
  EXPECT_EQ(barValueForPosition(1234, 20000), 1234);
  // 16384 * 600000 / 32767 is about 300009.2.
  EXPECT_EQ(seekTargetForBar(16384, tenMinutes), 300009);
  EXPECT_EQ(seekTargetForBar(32767, tenMinutes), tenMinutes);
  EXPECT_EQ(seekTargetForBar(777, 20000), 777);
}

}  // namespace
}  // namespace sonelka
