// Each track's remembered volume: written when the next track loads, given back when the
// track loads again, in the file of the volume mode with the other mode's as a fallback.

#include "volume/volume_memory.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "platform/files/file_system.h"
#include "playback/player.h"
#include "program/settings.h"
#include "support/pump.h"
#include "support/temp_env.h"
#include "volume/volume_test_support.h"

namespace sonelka {
namespace {

using testing::kMasterMode;
using testing::kWaveMode;
using testing::VolumeProgram;

const QStringList kTracks = {QStringLiteral("a.wav"), QStringLiteral("b.wav")};

// Loads a track the way a user does, by selecting its row in the list. The function returns void
// because ASSERT_EQ needs that; a failure there leaves this helper, not the calling test.
void loadTrack(VolumeProgram& music, const QString& name) {
  for (int i = 0; i < music.names().count(); ++i) {
    if (music.names().text(i) == name) music.names().setListIndex(i);
  }
  ASSERT_EQ(platform::fileNamePart(music.mci().fileName()), name);
}

// The log entry expected for a bar position. The bar runs downwards, 0 being loudest and 100
// silent, and the integer division cuts off the fraction: bar 30 gives 70 * 65535 / 100 = 45874.
// The one argument fills both places, left and right.
QString wave(int bar) { return QStringLiteral("Wave=%1,%1").arg((100 - bar) * 65535 / 100); }

TEST(VolumeMemory, TheNextTrackWritesTheVolumeAndTheTrackGetsItBackWhenLoadedAgain) {
  VolumeProgram music(kTracks, kWaveMode);
  // 32768 of 65535 is just over 50 %, hence bar 50 below.
  music.fixture.mixerSetup.wave = platform::StereoVolume{32768, 32768};
  music.start();
  ASSERT_EQ(platform::fileNamePart(music.mci().fileName()), u"a.wav");
  // Nothing remembered yet: the bar shows the device's present volume.
  EXPECT_EQ(music.bar().value(), 50);
  EXPECT_FALSE(platform::pathExists(music.mirrorFile(kWaveVolumeFileName)));

  // The file holds the volume in percent, not the bar position, so bar 30 is written as 70 when
  // b.wav loads.
  music.bar().setValue(30);
  loadTrack(music, QStringLiteral("b.wav"));
  EXPECT_EQ(ReadSetting(kVolumeSection, QStringLiteral("a.wav"), music.mirrorFile(kWaveVolumeFileName)),
            u"70");
  // Nothing is remembered for b.wav, so the bar stays where a.wav left it.
  EXPECT_EQ(music.bar().value(), 30);

  // A different position for b.wav, so that a return to 30 can only come from a.wav's entry.
  music.bar().setValue(60);
  music.mixer().log.clear();
  loadTrack(music, QStringLiteral("a.wav"));
  EXPECT_EQ(ReadSetting(kVolumeSection, QStringLiteral("b.wav"), music.mirrorFile(kWaveVolumeFileName)),
            u"40");
  EXPECT_EQ(music.bar().value(), 30);
  EXPECT_EQ(music.mixer().log.last(), wave(30));
  // In wave mode only the wave file is written; the master file is at most read as a fallback.
  EXPECT_FALSE(platform::pathExists(music.mirrorFile(kMasterVolumeFileName)));
  EXPECT_TRUE(music.fixture.dialogs().shown.isEmpty());
}

// The Stop button cuts the play, and the transport reports the cut from the event loop:
// the track's volume is written then.
TEST(VolumeMemory, APlayCutShortWritesTheVolumeWhenTheCutIsReported) {
  VolumeProgram music(kTracks, kWaveMode);
  music.start();
  music.mci().command(QStringLiteral("Play"));
  music.bar().setValue(30);
  music.mci().pressButton(platform::TransportButton::Stop);
  EXPECT_TRUE(testing::pumpUntil([&] {
    return ReadSetting(kVolumeSection, QStringLiteral("a.wav"), music.mirrorFile(kWaveVolumeFileName)) ==
           QStringLiteral("70");
  }));
}

// The first track's entries before start-up, and the bar position they should lead to.
struct FileCase {
  const char* name;
  const QString& mode;
  QString waveFile;    // a.wav's line in volume_wave.ini ("" no file)
  QString masterFile;  // a.wav's line in volume.ini ("" no file)
  int bar;             // after the restore
};

// The fallback depends on whether the mode's own file exists, not on the key: with b.wav=80 in the
// wave file, a.wav=10 in the other is ignored and the bar stays at 0. Halves round to the even
// neighbour before the bar is worked out: 50.5 becomes 50, bar 50, and 51.5 becomes 52, bar 48. A
// value of -20 counts as 0, bar 100, while text that is no number changes nothing.
const FileCase kFiles[] = {
    {"wave_mode_own_file", kWaveMode, QStringLiteral("a.wav=80"), QStringLiteral("a.wav=10"), 20},
    {"wave_mode_falls_back", kWaveMode, QString(), QStringLiteral("a.wav=80"), 20},
    {"master_mode_own_file", kMasterMode, QStringLiteral("a.wav=10"), QStringLiteral("a.wav=80"), 20},
    {"master_mode_falls_back", kMasterMode, QStringLiteral("a.wav=80"), QString(), 20},
    {"own_file_without_the_key", kWaveMode, QStringLiteral("b.wav=80"), QStringLiteral("a.wav=10"), 0},
    {"key_in_other_case", kWaveMode, QStringLiteral("A.WAV=35"), QString(), 65},
    {"half_to_even_down", kWaveMode, QStringLiteral("a.wav=50.5"), QString(), 50},
    {"half_to_even_up", kWaveMode, QStringLiteral("a.wav=51.5"), QString(), 48},
    {"above_the_range", kWaveMode, QStringLiteral("a.wav=150"), QString(), 0},
    {"below_the_range", kMasterMode, QStringLiteral(""), QStringLiteral("a.wav=-20"), 100},
    {"not_a_number", kWaveMode, QStringLiteral("a.wav=loud"), QString(), 0},
};

TEST(VolumeMemory, RestoreReadsTheModesFileElseTheOthers) {
  for (const FileCase& row : kFiles) {
    SCOPED_TRACE(row.name);
    VolumeProgram music(kTracks, row.mode);
    // The device is at full volume: bar 0 unless a remembered value moves it.
    const auto write = [&](const QString& file, const QString& line) {
      if (line.isEmpty()) return;
      const QString mirror =
          music.fixture.home.dataFolder() + QStringLiteral("/DIRLIST") + music.folder + u'/';
      // The temporary root's write() is given a path relative to it, so the root's own path and
      // the slash behind it are cut off.
      music.fixture.home.root().write(
          mirror.mid(music.fixture.home.root().path().size() + 1) + file,
          (QStringLiteral("[volume]\r\n") + line + QStringLiteral("\r\n")).toUtf8());
      // Checks the absolute path as well, so a file put in the wrong folder fails here and does
      // not pass for a missing entry.
      ASSERT_TRUE(platform::isFile(mirror + file));
    };
    // Both files must be in place before start(), which loads the first track and restores its
    // volume.
    write(kWaveVolumeFileName, row.waveFile);
    write(kMasterVolumeFileName, row.masterFile);
    music.start();
    EXPECT_EQ(music.bar().value(), row.bar);
    // The same formula as in wave(): bar 20 gives 80 * 65535 / 100 = 52428. Bars from 0 to 100
    // give 65535 down to 0, which fits the 16-bit channels.
    const long device = (100 - row.bar) * 65535 / 100;
    if (row.mode == kWaveMode) {
      EXPECT_EQ(music.mixer().wave,
                (platform::StereoVolume{static_cast<quint16>(device), static_cast<quint16>(device)}));
    } else {
      EXPECT_EQ(music.mixer().master, device);
    }
  }
}

TEST(VolumeMemory, ATrackBehindTheLastOnesTailGetsItsVolumeBeforeItIsHeard) {
  VolumeProgram music(kTracks, kWaveMode);
  music.start();
  music.bar().setValue(80);
  loadTrack(music, QStringLiteral("b.wav"));
  // Full volume for b.wav, far from a.wav's 80, so the bar has to move for the test to pass.
  music.bar().setValue(0);
  music.mci().setPreviousTrackStillHeard(true);
  music.mixer().log.clear();
  loadTrack(music, QStringLiteral("a.wav"));
  // No trackAudible yet: the volume did not wait for it.
  EXPECT_EQ(music.bar().value(), 80);
  EXPECT_EQ(music.mixer().log.last(), wave(80));
}

TEST(VolumeMemory, AHiddenWindowStillSavesButRestoresNothing) {
  VolumeProgram music(kTracks, kWaveMode);
  music.start();
  music.bar().setValue(30);
  // Closing only hides the window; it stays loaded and its bar still supplies the value to save.
  music.window().close();
  ASSERT_FALSE(music.window().isVisible());
  music.mixer().log.clear();
  loadTrack(music, QStringLiteral("b.wav"));
  EXPECT_EQ(ReadSetting(kVolumeSection, QStringLiteral("a.wav"), music.mirrorFile(kWaveVolumeFileName)),
            u"70");
  loadTrack(music, QStringLiteral("a.wav"));
  EXPECT_EQ(music.bar().value(), 30);
  // a.wav's remembered 70 would also put the bar at 30, so it is the empty log that shows nothing
  // was restored.
  EXPECT_EQ(music.mixer().log, QStringList{});

  // Opened from the playlist's menu, the window gives the open track its volume then.
  WriteSetting(music.program().dialogs(), kVolumeSection, QStringLiteral("a.wav"), QStringLiteral("90"),
               music.mirrorFile(kWaveVolumeFileName));
  // The entry was changed to 90 behind the window's back; bar 10 shows that opening it reads the
  // file again.
  music.program().form<PlaylistWindow>().MN_VOL->trigger();
  EXPECT_TRUE(music.window().isVisible());
  EXPECT_EQ(music.bar().value(), 10);
}

// The transport reports the Close's cut of a.wav's play from the event loop, after b.wav
// has opened: a.wav's volume was kept before the Close, and b.wav is not given a.wav's.
// A Stop of b.wav's play keeps b.wav's.
TEST(VolumeMemory, ACutReportedAfterTheNextTrackOpenedKeepsNothingForIt) {
  VolumeProgram music(kTracks, kWaveMode);
  music.start();
  music.bar().setValue(30);
  music.window().close();  // nothing is restored: the bar keeps a.wav's volume
  music.program().player().PlayTrack();
  music.program().player().PlayTrack(music.path(QStringLiteral("b.wav")));
  QCoreApplication::processEvents();
  const QString file = music.mirrorFile(kWaveVolumeFileName);
  EXPECT_EQ(ReadSetting(kVolumeSection, QStringLiteral("a.wav"), file), u"70");
  EXPECT_EQ(ReadSetting(kVolumeSection, QStringLiteral("b.wav"), file), QString());

  music.bar().setValue(45);
  music.mci().pressButton(platform::TransportButton::Stop);
  QCoreApplication::processEvents();
  EXPECT_EQ(ReadSetting(kVolumeSection, QStringLiteral("b.wav"), file), u"55");
}

TEST(VolumeMemory, TrackNamesTheFileCannotHoldAreNotRemembered) {
  // In an INI file "=" ends the key, ";" starts a comment and "[" a section, so these names could
  // not be read back as keys.
  const QStringList names = {QStringLiteral("a.wav"), QStringLiteral("x=y.wav"), QStringLiteral(";note.wav"),
                             QStringLiteral("[head].wav")};
  VolumeProgram music(names, kWaveMode);
  music.start();
  loadTrack(music, QStringLiteral("a.wav"));
  music.bar().setValue(30);
  // Leaving a.wav writes its entry, which creates the file whose bytes are compared from here on.
  loadTrack(music, QStringLiteral("x=y.wav"));
  const QString file = music.mirrorFile(kWaveVolumeFileName);
  const QByteArray before = testing::readAll(file);
  ASSERT_FALSE(before.isEmpty());
  // A volume is saved when its track is left, so each step tests the name loaded before it. a.wav
  // comes last so that "[head].wav" is left too.
  for (const QString& name :
       {QStringLiteral(";note.wav"), QStringLiteral("[head].wav"), QStringLiteral("a.wav")}) {
    SCOPED_TRACE(name.toStdString());
    music.bar().setValue(60);
    loadTrack(music, name);
    EXPECT_EQ(testing::readAll(file), before);
  }
  // Back on a.wav: its own volume, untouched by the others.
  EXPECT_EQ(music.bar().value(), 30);
  EXPECT_TRUE(music.fixture.dialogs().shown.isEmpty());
  for (const QString& name : names)
    EXPECT_TRUE(trackNameHoldableAsKey(name) == (name == u"a.wav")) << name.toStdString();
  // A leading blank and a line break rule a name out as well.
  EXPECT_FALSE(trackNameHoldableAsKey(QStringLiteral(" a.wav")));
  EXPECT_FALSE(trackNameHoldableAsKey(QStringLiteral("a\nb.wav")));
}

}  // namespace
}  // namespace sonelka
