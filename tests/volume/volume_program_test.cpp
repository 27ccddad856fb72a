// Where the rest of the program meets the volume: start-up's showing, the mixer's change reports
// and shut-down, the playlist's menu item and the options dialog's OK.

#include <gtest/gtest.h>

#include <QPushButton>
#include <QRadioButton>

#include "options/options_dialog.h"
#include "playback/player_window.h"
#include "program/settings.h"
#include "volume/volume_device.h"
#include "volume/volume_memory.h"
#include "volume/volume_test_support.h"

namespace sonelka {
namespace {

using platform::StereoVolume;
using testing::kMasterMode;
using testing::kWaveMode;
using testing::VolumeProgram;

// One track is enough here: with no second track to load, a volume found in the mirror file cannot
// come from a track change.
const QStringList kTrack = {QStringLiteral("a.wav")};

TEST(VolumeFollow, AChangeTheMixerReportsMovesTheShownBar) {
  VolumeProgram music(kTrack, kMasterMode);
  music.start();
  // 13107 is a fifth of 65535, and the bar runs from 0 (loudest) to 100 (silent), so 20 percent
  // reads as bar 80. Setting the field alone tells the program nothing; reportChange() does.
  music.mixer().master = 13107;
  music.mixer().reportChange();
  EXPECT_EQ(music.bar().value(), 80);

  // Not while the window is hidden.
  music.window().close();
  // Full volume would read as bar 0, so a bar still at 80 shows that the report was not followed.
  music.mixer().master = 65535;
  music.mixer().reportChange();
  EXPECT_EQ(music.bar().value(), 80);
}

TEST(VolumeFollow, WaveModeLeavesTheBarWhereTheProgramSetIt) {
  VolumeProgram music(kTrack, kWaveMode);
  music.start();
  music.bar().setValue(37);
  // The device still holds what bar 37 gave it, 63 * 65535 / 100 = 41287, which must read back as
  // 37 and not drift by rounding.
  music.mixer().reportChange();
  EXPECT_EQ(music.bar().value(), 37);

  // A value the bar did not set is followed: 16384 is a quarter of the range, hence bar 75.
  music.mixer().wave = StereoVolume{16384, 16384};
  music.mixer().reportChange();
  EXPECT_EQ(music.bar().value(), 75);
}

TEST(VolumeShutDown, TheVolumeFoundAtLoadIsPutBackAndTheWindowsPlaceWritten) {
  VolumeProgram music(kTrack, kMasterMode);
  // mixerSetup has to be filled before start(), because the value found while loading is the one
  // the exit puts back.
  music.fixture.mixerSetup.master = 40000;
  music.start();
  // Moves the device away from 40000, so that finding 40000 at the end takes a real write. The
  // track file holds 100 minus the bar, so bar 0 is kept as 100; the 1234 set below is not
  // reported and does not reach it.
  music.bar().setValue(0);
  // Another program changes the volume meanwhile: the exit still puts back the start's.
  music.mixer().master = 1234;
  music.window().setTop(750);
  music.fixture.closePlayer();
  EXPECT_EQ(music.mixer().log.last(), u"Master=40000");
  EXPECT_EQ(music.mixer().master, 40000);
  EXPECT_EQ(music.fixture.setting(QStringLiteral("frmVolCtrl.Top")), u"750");
  // The open track keeps the volume it was left at.
  EXPECT_EQ(ReadSetting(kVolumeSection, QStringLiteral("a.wav"), music.mirrorFile(kMasterVolumeFileName)),
            u"100");
}

TEST(VolumeShutDown, WaveModePutsBackBothChannels) {
  VolumeProgram music(kTrack, kWaveMode);
  // Unequal channels, because bar 50 sets both to 32767: restoring one value for the two would
  // lose the balance.
  music.fixture.mixerSetup.wave = StereoVolume{1000, 2000};
  music.start();
  music.bar().setValue(50);
  music.fixture.closePlayer();
  EXPECT_EQ(music.mixer().log.last(), u"Wave=1000,2000");
}

TEST(VolumeShutDown, AChangedModePutsBackTheDeviceOfTheModeAtStart) {
  VolumeProgram music(kTrack, kMasterMode);
  music.fixture.mixerSetup.master = 40000;
  Program& program = music.start();
  music.bar().setValue(0);
  OptionsDialog& dialog = program.form<OptionsDialog>();
  dialog.show();
  // Checking the button changes only the dialog; the click on OK applies the mode and ends the
  // program. The restore must still go to the master volume, and the log may hold no wave write
  // from the whole run.
  dialog.OPT_VOLUME_WAVE_USE->setChecked(true);
  dialog.CMD_OK->click();
  ASSERT_TRUE(program.ended());
  EXPECT_EQ(music.mixer().master, 40000);
  EXPECT_TRUE(music.mixer().log.filter(QStringLiteral("Wave=")).isEmpty());
}

TEST(VolumeShutDown, AFailedCheckPutsNothingBack) {
  VolumeProgram music(kTrack, kMasterMode);
  music.fixture.mixerSetup.control.reset();
  music.start();
  // Cleared after the start, so that only writes made while closing count.
  music.mixer().log.clear();
  music.fixture.closePlayer();
  EXPECT_EQ(music.mixer().log, QStringList{});
}

// One start: the mode, what is done to the mixer beforehand, and which of the two windows must
// then be visible. Every row expects exactly one of them.
struct StartCase {
  const char* name;
  const QString& mode;
  void (*arrange)(testing::ScriptedMixer&);
  bool windowShown;
  bool optionsShown;
};

const StartCase kStarts[] = {
    {"master_usable", kMasterMode, [](testing::ScriptedMixer&) {}, true, false},
    {"master_no_server", kMasterMode, [](testing::ScriptedMixer& m) { m.serverAnswers = false; }, false,
     true},
    {"master_no_default_sink", kMasterMode, [](testing::ScriptedMixer& m) { m.control.reset(); }, false,
     true},
    {"wave_no_device", kWaveMode, [](testing::ScriptedMixer& m) { m.devices.clear(); }, false, true},
};

TEST(VolumeAtStart, AnUnusableDeviceShowsTheOptionsDialogInstead) {
  for (const StartCase& row : kStarts) {
    SCOPED_TRACE(row.name);
    VolumeProgram music(kTrack, row.mode);
    row.arrange(music.fixture.mixerSetup);
    Program& program = music.start();
    // The volume window is loaded even in the rows where it stays hidden and the options dialog
    // shows.
    EXPECT_TRUE(program.IsFormLoaded(VolumeWindow::kFormName()));
    EXPECT_EQ(program.IsFormVisible(VolumeWindow::kFormName()), row.windowShown);
    EXPECT_EQ(program.IsFormVisible(OptionsDialog::kFormName()), row.optionsShown);
  }
}

TEST(VolumeMenu, OpensTheWindowOnlyWhenAVolumeCanBeControlled) {
  {
    // "0" is neither the master nor the wave mode, so the menu item must not even load the window.
    // The block ends this program before the next one is built.
    VolumeProgram music(kTrack, QStringLiteral("0"), false);
    Program& program = music.start();
    program.form<PlaylistWindow>().MN_VOL->trigger();
    EXPECT_FALSE(program.IsFormLoaded(VolumeWindow::kFormName()));
  }
  // The extra setting precedes the VolumeActivate=False that VolumeProgram adds, and the first of
  // two equal keys wins.
  VolumeProgram music(kTrack, kWaveMode, false, {QStringLiteral("VolumeActivate=True")});
  music.fixture.mixerSetup.wave = StereoVolume{32768, 32768};
  Program& program = music.start();
  ASSERT_FALSE(program.IsFormLoaded(VolumeWindow::kFormName()));
  program.form<PlaylistWindow>().MN_VOL->trigger();
  EXPECT_TRUE(program.IsFormVisible(VolumeWindow::kFormName()));
  // The restore at the end shows the device's volume.
  EXPECT_EQ(music.bar().value(), 50);

  // Hidden and opened again: pinned by VolumeActivate.
  music.window().close();
  program.form<PlaylistWindow>().MN_VOL->trigger();
  EXPECT_TRUE(music.window().isVisible());
  EXPECT_TRUE(music.window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

TEST(VolumeOptionsOk, TheVisibleWindowTakesTheOnTopOption) {
  VolumeProgram music(kTrack, kWaveMode);
  Program& program = music.start();
  OptionsDialog& dialog = program.form<OptionsDialog>();
  dialog.show();
  dialog.OPT_VOl_Active->setChecked(true);
  dialog.CMD_OK->click();
  EXPECT_TRUE(music.window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  EXPECT_EQ(music.bar().maximum(), 100);

  dialog.show();
  // This step also prepares the last one: with the flag cleared here, a flag still off after the
  // final OK proves that the hidden window was not touched.
  dialog.OPT_VOl_DeActive->setChecked(true);
  dialog.CMD_OK->click();
  EXPECT_FALSE(music.window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));

  // A hidden window is left alone.
  music.window().close();
  dialog.show();
  dialog.OPT_VOl_Active->setChecked(true);
  dialog.CMD_OK->click();
  EXPECT_FALSE(music.window().windowFlags().testFlag(Qt::WindowStaysOnTopHint));
}

}  // namespace
}  // namespace sonelka
