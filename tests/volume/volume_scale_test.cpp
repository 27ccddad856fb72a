// The bar-to-device scale in both modes.

#include "volume/volume_scale.h"

#include <gtest/gtest.h>

namespace sonelka {
namespace {

struct ToDeviceCase {
  const char* name;
  bool wave;
  long maximum;
  int bar;
  long device;
};

const ToDeviceCase kToDevice[] = {
    {"wave_loudest", true, 0, 0, 65535},         {"wave_silent", true, 0, 100, 0},
    {"wave_37", true, 0, 37, 63 * 65535 / 100},  {"master_25", false, 65535, 25, 75 * 65535 / 100},
    {"master_small_range", false, 255, 50, 127}, {"master_no_range", false, 0, 10, 0},
};

TEST(VolumeScale, BarToDevice) {
  for (const ToDeviceCase& row : kToDevice) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.wave ? waveValueForBar(row.bar) : masterValueForBar(row.bar, row.maximum), row.device);
  }
}

struct ToBarCase {
  const char* name;
  bool wave;
  long maximum;
  long device;
  int bar;
};

const ToBarCase kToBar[] = {
    {"wave_half", true, 0, 32768, 50},
    {"wave_full", true, 0, 65535, 0},
    {"wave_muted", true, 0, 0, 100},
    {"wave_just_below_full", true, 0, 65534, 0},
    {"wave_what_bar_1_gives", true, 0, 64879, 1},
    {"master_37", false, 65535, 41287, 37},
    {"master_muted", false, 65535, 0, 100},
    {"master_no_range", false, 0, 1234, 0},
};

TEST(VolumeScale, DeviceToBar) {
  for (const ToBarCase& row : kToBar) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(row.wave ? barForWaveValue(row.device) : barForMasterValue(row.device, row.maximum), row.bar);
  }
}

// The bar that sets the device reads back the same bar: showing the present volume again
// (at every track without a remembered volume) does not creep.
TEST(VolumeScale, EveryBarValueComesBackFromItsDeviceValue) {
  for (int bar = kBarLoudest; bar <= kBarSilent; ++bar) {
    SCOPED_TRACE(bar);
    EXPECT_EQ(barForWaveValue(waveValueForBar(bar)), bar);
    EXPECT_EQ(barForMasterValue(masterValueForBar(bar, 65535), 65535), bar);
  }
}

}  // namespace
}  // namespace sonelka
