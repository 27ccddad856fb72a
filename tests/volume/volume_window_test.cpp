// The volume window: wheel steps, the bar setting the device, the fixed width, the pin
// and the close that only hides.

#include <gtest/gtest.h>

#include <QApplication>
#include <QWheelEvent>

#include "platform/toolkit/screen_metrics.h"
#include "playback/player_window.h"
#include "support/pump.h"
#include "volume/volume_device.h"
#include "volume/volume_test_support.h"

namespace sonelka {
namespace {

using testing::kMasterMode;
using testing::kWaveMode;
using testing::VolumeProgram;

// One wheel notch over the bar: negative toward the user.
void turnWheel(QWidget& target, int delta) {
  // The position is the middle of the target in its own coordinates. The notch travels as the
  // vertical angle delta, and the pixel delta stays null.
  const QPointF at(target.width() / 2.0, target.height() / 2.0);
  QWheelEvent event(at, target.mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(&target, &event);
}

// One row sends the same delta for a number of turns from a starting bar value. The bar counts
// toward silence, so 100 is silent and a turn toward the user raises the value.
struct WheelCase {
  const char* name;
  int start;
  int delta;
  int turns;
  int end;
  QString caption;  // "" when the caption stays as it was
};

const WheelCase kWheel[] = {
    {"toward_the_user_five_times", 40, -120, 5, 45, QStringLiteral("45")},
    {"away_three_times", 40, 120, 3, 37, QStringLiteral("37")},
    {"a_fine_wheel_still_steps_once", 40, -15, 1, 41, QStringLiteral("41")},
    {"a_big_delta_still_steps_once", 40, 720, 1, 39, QStringLiteral("39")},
    {"quieter_at_the_bottom", 100, -120, 1, 100, QString()},
    {"louder_at_the_top", 0, 120, 1, 0, QString()},
    {"stops_at_the_bottom", 98, -120, 4, 100, QStringLiteral("100")},
};

TEST(VolumeWindowWheel, OneStepPerWheelEventWithTheValueAsCaption) {
  for (const WheelCase& row : kWheel) {
    SCOPED_TRACE(row.name);
    VolumeProgram music({QStringLiteral("a.wav")}, kWaveMode);
    music.start();
    ASSERT_TRUE(music.window().isVisible());
    // Setting the bar writes to the mixer too, so the title and the log are reset only afterwards.
    // What is found later then comes from the wheel alone.
    music.bar().setValue(row.start);
    music.window().setWindowTitle(QStringLiteral("Volume"));
    music.mixer().log.clear();
    for (int turn = 0; turn < row.turns; ++turn) turnWheel(music.bar(), row.delta);
    EXPECT_EQ(music.bar().value(), row.end);
    EXPECT_EQ(music.window().windowTitle(), row.caption.isEmpty() ? QStringLiteral("Volume") : row.caption);
    // Whole-number division drops the fraction: a bar at 45 gives 55 * 65535 / 100 = 36044,
    // expected on both channels.
    const long device = (100 - row.end) * 65535 / 100;
    if (row.end != row.start) {
      EXPECT_EQ(music.mixer().log.last(), QStringLiteral("Wave=%1,%1").arg(device));
    } else {
      // A turn against either end must leave the device untouched, not write the same volume
      // again.
      EXPECT_EQ(music.mixer().log, QStringList{});
    }
  }
}

TEST(VolumeWindowWheel, AWheelEventWhileAStepLetsEventsRunIsDropped) {
  VolumeProgram music({QStringLiteral("a.wav")}, kWaveMode);
  music.start();
  music.bar().setValue(40);
  // Posted, so it arrives while the first step lets waiting events run.
  const QPointF at(1, 1);
  // The event queue takes ownership of a posted event and deletes it, so this one is allocated
  // with new, while the one in turnWheel is sent directly and can live on the stack.
  QCoreApplication::postEvent(
      &music.bar(), new QWheelEvent(at, music.bar().mapToGlobal(at), QPoint(), QPoint(0, -120), Qt::NoButton,
                                    Qt::NoModifier, Qt::NoScrollPhase, false));
  turnWheel(music.bar(), -120);
  // Drains the queue, so a second step that was merely delayed would show up as 42 instead of 41.
  QCoreApplication::processEvents();
  EXPECT_EQ(music.bar().value(), 41);
}

TEST(VolumeWindowBar, MasterModeSetsTheMasterVolumeOnTheControlsScale) {
  VolumeProgram music({QStringLiteral("a.wav")}, kMasterMode);
  music.start();
  music.mixer().log.clear();
  music.bar().setValue(25);
  // Comparing the whole log also proves that no wave volume was written. Bar 25 gives 75 * 65535 /
  // 100 = 49151.
  EXPECT_EQ(music.mixer().log, QStringList{QStringLiteral("Master=%1").arg(75 * 65535 / 100)});
  EXPECT_EQ(music.mixer().master, 75 * 65535 / 100);
}

TEST(VolumeWindowBar, WaveModeSetsBothChannelsAndRemembersTheValue) {
  VolumeProgram music({QStringLiteral("a.wav")}, kWaveMode);
  Program& program = music.start();
  music.bar().setValue(0);
  EXPECT_EQ(music.mixer().log.last(), QStringLiteral("Wave=65535,65535"));
  // The remembered value is on the device scale, not the bar's: bar 37 is kept as 41287.
  EXPECT_EQ(program.volume.LastWaveVolumeSet, 65535);
  music.bar().setValue(37);
  EXPECT_EQ(music.mixer().log.last(), QStringLiteral("Wave=%1,%1").arg(63 * 65535 / 100));
  EXPECT_EQ(program.volume.LastWaveVolumeSet, 63 * 65535 / 100);
}

TEST(VolumeWindowShape, TheWidthSnapsBackAndTheBarFollowsTheHeight) {
  VolumeProgram music({QStringLiteral("a.wav")}, kWaveMode);
  music.start();
  VolumeWindow& window = music.window();
  // resize takes pixels, while Width and setHeight work in twips.
  window.resize(window.width() + 100, window.height());
  QCoreApplication::processEvents();
  EXPECT_DOUBLE_EQ(window.Width(), 870);

  window.setHeight(4500);
  QCoreApplication::processEvents();
  EXPECT_EQ(platform::pixelsToTwipsY(music.bar().height()), 4500);

  // Too low a window leaves the bar as it was.
  window.setHeight(300);
  QCoreApplication::processEvents();
  EXPECT_EQ(platform::pixelsToTwipsY(music.bar().height()), 4500);
}

TEST(VolumeWindowPlace, ClosingItHidesItAndWritesItsPlaceWithoutAWidth) {
  VolumeProgram music({QStringLiteral("a.wav")}, kWaveMode, true,
                      {QStringLiteral("frmVolCtrl.Top=1500"), QStringLiteral("frmVolCtrl.Left=3000"),
                       QStringLiteral("frmVolCtrl.Height=2400")});
  Program& program = music.start();
  VolumeWindow& window = music.window();
  EXPECT_DOUBLE_EQ(window.Top(), 1500);
  EXPECT_DOUBLE_EQ(window.Left(), 3000);
  EXPECT_DOUBLE_EQ(window.Height(), 2400);

  // Moved away from the 1500 that was read at the start, so the 600 found in the settings can only
  // have been written afterwards.
  window.setTop(600);
  window.close();
  // The form stays loaded after the close, so the window reference is still good for the second
  // showing below.
  EXPECT_TRUE(program.IsFormLoaded(VolumeWindow::kFormName()));
  EXPECT_FALSE(window.isVisible());
  EXPECT_EQ(music.fixture.setting(QStringLiteral("frmVolCtrl.Top")), u"600");
  EXPECT_EQ(music.fixture.setting(QStringLiteral("frmVolCtrl.Height")), u"2400");
  EXPECT_EQ(music.fixture.setting(QStringLiteral("frmVolCtrl.Width")), u"");

  // Shown again, without a new device check.
  music.mixer().log.clear();
  program.form<PlaylistWindow>().MN_VOL->trigger();
  EXPECT_TRUE(window.isVisible());
  EXPECT_FALSE(music.mixer().log.contains(QStringLiteral("Count")));
}

TEST(VolumeWindowPin, TheFirstActivationAppliesVolumeActivateAndLaterOnesDoNot) {
  // This entry precedes the fixture's own VolumeActivate=False and therefore wins.
  VolumeProgram music({QStringLiteral("a.wav")}, kWaveMode, true, {QStringLiteral("VolumeActivate=True")});
  music.start();
  VolumeWindow& window = music.window();
  window.activateWindow();
  EXPECT_TRUE(
      testing::pumpUntil([&] { return window.windowFlags().testFlag(Qt::WindowStaysOnTopHint); }, 2000));

  UnpinVolumeWindow(music.program());
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  // Another window has to become active first, otherwise activating the volume window again would
  // change nothing and prove nothing.
  PlayerWindow& player = music.program().form<PlayerWindow>();
  player.activateWindow();
  ASSERT_TRUE(testing::pumpUntil([&] { return player.isActiveWindow(); }, 2000));
  window.activateWindow();
  // The wait makes sure the second activation has really arrived. Checking the flag at once could
  // pass before it had any chance to pin the window.
  ASSERT_TRUE(testing::pumpUntil([&] { return window.isActiveWindow(); }, 2000));
  EXPECT_FALSE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
}  // namespace sonelka
