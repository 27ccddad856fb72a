// The device check of the volume window's load step: its messages and flags, the device
// choice among several WAVE-out devices, and the volume it finds.

#include "volume/volume_device.h"

#include <gtest/gtest.h>

#include "volume/volume_test_support.h"

namespace sonelka {
namespace {

using testing::kMasterMode;
using testing::kWaveMode;
using testing::ScriptedMixer;
using testing::VolumeProgram;

// One way for the load step to fail. flag is a pointer to a member, which lets a single loop check
// a different field of VolumeDeviceState in each row.
struct FailureCase {
  const char* name;
  const QString& mode;
  void (*arrange)(ScriptedMixer&);
  QStringList shown;  // message and input boxes, in order
  bool VolumeDeviceState::*flag;
};

// Only a missing default sink in master mode raises MasterVolumeUnavailable; the other rows expect
// MixerUnavailable, whatever their message. In wave mode a silent server and an empty device list
// give the same text.
const FailureCase kFailures[] = {
    {"master_no_server",
     kMasterMode,
     [](ScriptedMixer& m) { m.serverAnswers = false; },
     {QStringLiteral("ミキサーデバイスが使用できません")},
     &VolumeDeviceState::MixerUnavailable},
    {"master_no_default_sink",
     kMasterMode,
     [](ScriptedMixer& m) { m.control.reset(); },
     {QStringLiteral("主ボリュームが取得できません")},
     &VolumeDeviceState::MasterVolumeUnavailable},
    {"wave_no_server",
     kWaveMode,
     [](ScriptedMixer& m) { m.serverAnswers = false; },
     {QStringLiteral("ＷＡＶＥボリュームデバイスがありません")},
     &VolumeDeviceState::MixerUnavailable},
    {"wave_no_device",
     kWaveMode,
     [](ScriptedMixer& m) { m.devices.clear(); },
     {QStringLiteral("ＷＡＶＥボリュームデバイスがありません")},
     &VolumeDeviceState::MixerUnavailable},
    {"wave_volume_unreadable",
     kWaveMode,
     [](ScriptedMixer& m) { m.wave.reset(); },
     {QStringLiteral("ＷＡＶＥボリュームが取得できません")},
     &VolumeDeviceState::MixerUnavailable},
    {"wave_choice_cancelled",
     kWaveMode,
     [](ScriptedMixer& m) {
       // Two devices make the load step ask which to use. The row scripts no answer, and the
       // question then counts as cancelled: the prompt is the only box, with no error message
       // after it.
       m.devices = {QStringLiteral("A"), QStringLiteral("B")};
     },
     {QStringLiteral("\r\n0:A\r\n1:B")},
     &VolumeDeviceState::MixerUnavailable},
};

TEST(VolumeDeviceCheck, AFailureDisablesTheBarSetsItsFlagAndTellsOnce) {
  for (const FailureCase& row : kFailures) {
    SCOPED_TRACE(row.name);
    VolumeProgram music({QStringLiteral("a.wav")}, row.mode, false);
    // The mixer has to be arranged before start(), which builds the program that uses it. Each row
    // gets a fresh VolumeProgram, so no flag carries over from the row before.
    row.arrange(music.fixture.mixerSetup);
    Program& program = music.start();
    // Drops whatever start-up showed, so the texts compared below come from opening the window.
    music.fixture.dialogs().shown.clear();

    VolumeWindow& window = music.window();
    EXPECT_EQ(music.fixture.dialogs().texts(), row.shown);
    EXPECT_TRUE(program.volume.*row.flag);
    EXPECT_FALSE(window.SCR_VOL->isEnabled());
    // A failed check leaves the loading mark set, where a good one clears it, as the master mode
    // test below expects.
    EXPECT_TRUE(window.VolumeWindowLoading);
    EXPECT_FALSE(VolumeControlUsable(program));

    // The bar does nothing; closing the window really closes it, and the next opening
    // checks again.
    music.mixer().log.clear();
    // The bar is moved from code, which works on a disabled widget too, so the empty log shows
    // that the handler itself holds back.
    window.SCR_VOL->setValue(10);
    EXPECT_EQ(music.mixer().log, QStringList{});
    EXPECT_TRUE(window.unload());
    EXPECT_FALSE(program.IsFormLoaded(VolumeWindow::kFormName()));
  }
}

TEST(VolumeDeviceCheck, MasterModeRecordsTheControlAndTheStartingVolume) {
  VolumeProgram music({QStringLiteral("a.wav")}, kMasterMode, false);
  // A value away from both ends of the range, so that a default of 0 or 65535 cannot pass for the
  // volume read from the device.
  music.fixture.mixerSetup.master = 40000;
  Program& program = music.start();
  VolumeWindow& window = music.window();
  EXPECT_TRUE(music.fixture.dialogs().shown.isEmpty());
  EXPECT_FALSE(window.VolumeWindowLoading);
  EXPECT_TRUE(window.SCR_VOL->isEnabled());
  // The handle is set in master mode only; the wave mode test below expects it to be null.
  EXPECT_EQ(program.volume.MixerHandle, &music.mixer());
  EXPECT_EQ(program.volume.MixerControlMax, 65535);
  EXPECT_EQ(program.volume.InitialMasterVolume, 40000);
  // The load step leaves the bar at its design value.
  EXPECT_EQ(window.SCR_VOL->value(), 100);
  EXPECT_DOUBLE_EQ(window.Width(), 870);
}

TEST(VolumeDeviceCheck, WaveModeWithOneDeviceTakesItAndItsStartingVolume) {
  VolumeProgram music({QStringLiteral("a.wav")}, kWaveMode, false);
  // Unequal channels would reveal a swap of left and right, or one value stored for both.
  music.fixture.mixerSetup.wave = platform::StereoVolume{1000, 2000};
  Program& program = music.start();
  music.window();
  EXPECT_TRUE(music.fixture.dialogs().shown.isEmpty());
  EXPECT_EQ(program.volume.WaveDeviceId, 0);
  EXPECT_EQ(program.volume.InitialWaveLeft, 1000);
  EXPECT_EQ(program.volume.InitialWaveRight, 2000);
  // One device: playback stays where the server sends it.
  EXPECT_TRUE(music.mixer().log.filter(QStringLiteral("Select")).isEmpty());
  EXPECT_EQ(program.volume.MixerHandle, nullptr);
}

// One dialogue with the user: the answers are given in order, and the last one is the one
// accepted.
struct ChoiceCase {
  const char* name;
  QStringList answers;
  // Also fixes how often the devices are counted: once before the first question and once for
  // each, so 4 times in the last row.
  int prompts;  // input boxes shown
  int chosen;
};

// Answers are read as numbers and rounded, halves to the even neighbour: 1.5 gives 2 and 0.5 gives
// 0. Rounding 0.5 up would give 1, the device without a name, and bring a second prompt. An
// unlisted number such as 1, 3 or -1, or a word, repeats the question.
const ChoiceCase kChoices[] = {
    {"unlisted_then_listed", {QStringLiteral("1"), QStringLiteral("2")}, 2, 2},
    {"blanks_around", {QStringLiteral(" 2 ")}, 1, 2},
    {"with_a_fraction", {QStringLiteral("2.0")}, 1, 2},
    {"half_to_even_up", {QStringLiteral("1.5")}, 1, 2},
    {"half_to_even_down", {QStringLiteral("0.5")}, 1, 0},
    {"words_then_a_number", {QStringLiteral("two"), QStringLiteral("0")}, 2, 0},
    {"out_of_range_then_listed", {QStringLiteral("3"), QStringLiteral("-1"), QStringLiteral("0")}, 3, 0},
};

// Three devices, of which device 1 cannot tell its name.
TEST(VolumeDeviceChoice, ListsTheReadableDevicesAndAsksUntilOneOfThemIsNamed) {
  for (const ChoiceCase& row : kChoices) {
    SCOPED_TRACE(row.name);
    VolumeProgram music({QStringLiteral("a.wav")}, kWaveMode, false);
    // The nameless device keeps its place: the prompt lists 0 and 2 without renumbering, so the
    // number typed is the device's index.
    music.fixture.mixerSetup.devices = {QStringLiteral("sonelka_a"), std::nullopt, QStringLiteral("USB DAC")};
    Program& program = music.start();
    music.fixture.dialogs().shown.clear();
    music.fixture.dialogs().inputs = row.answers;

    music.window();
    const QStringList prompts = music.fixture.dialogs().texts();
    ASSERT_EQ(prompts.size(), row.prompts);
    for (const QString& prompt : prompts) EXPECT_EQ(prompt, QStringLiteral("\r\n0:sonelka_a\r\n2:USB DAC"));
    // The devices are counted anew for every question.
    EXPECT_EQ(music.mixer().log.count(QStringLiteral("Count")), 1 + row.prompts);
    EXPECT_EQ(program.volume.WaveDeviceId, row.chosen);
    // With several devices the choice is passed on to the mixer, even when it is device 0; with a
    // single device no Select is logged.
    EXPECT_TRUE(music.mixer().log.contains(QStringLiteral("Select=%1").arg(row.chosen)));
    EXPECT_FALSE(program.volume.MixerUnavailable);
  }
}

}  // namespace
}  // namespace sonelka
