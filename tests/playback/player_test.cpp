/*
 * Drives the player through opens that fail and opens that work, with a scripted transport in
 * place of real sound. Most tests run the whole program on a temporary music folder, script an
 * open error for one track, then trigger the open by a direct play, a track's end or start-up.
 * They then check what the user is told and that the program keeps running. The last test builds
 * the program by hand and reads the player's own state with no player window loaded.
 */
#include "playback/player.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QScrollBar>
#include <memory>

#include "playback/player_test_support.h"
#include "support/temp_env.h"

namespace sonelka {
namespace {

using platform::TransportMode;
using testing::PlayingFolder;

struct OpenErrorCase {
  const char* name;
  int error;
  const char16_t* message;
};

class TrackLoadFailure : public ::testing::TestWithParam<OpenErrorCase> {};

TEST_P(TrackLoadFailure, ReportsAndLeavesNothingOpenButKeepsRunning) {
  const OpenErrorCase& row = GetParam();
  PlayingFolder music({QStringLiteral("a.wav"), QStringLiteral("bad.wav")});
  music.mci().setOpenError(music.path(QStringLiteral("bad.wav")), row.error);
  // Whatever was recorded so far is dropped, so the single message and the absent Play below
  // belong to this load alone.
  music.fixture.dialogs().shown.clear();
  music.mci().log.clear();

  music.program().player().PlayTrack(music.path(QStringLiteral("bad.wav")));

  ASSERT_EQ(music.fixture.dialogs().shown.size(), 1);
  EXPECT_EQ(music.fixture.dialogs().shown[0].text, QString::fromUtf16(row.message));
  EXPECT_EQ(music.fixture.dialogs().shown[0].icon, platform::MsgIcon::Warning);
  EXPECT_FALSE(music.program().ended());
  EXPECT_TRUE(music.program().IsFormVisible(QStringLiteral("frmWave")));
  EXPECT_EQ(music.mci().mode(), TransportMode::NotOpen);
  EXPECT_FALSE(music.mci().log.contains(u"Play"));
  EXPECT_TRUE(music.player().windowTitle().isEmpty());
  EXPECT_EQ(music.player().hsbWave->value(), 0);
}

// The last row has no message of its own: its code falls through to the general text, which
// carries the number with a space before it.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackLoadFailure,
    ::testing::Values(OpenErrorCase{"NotAWave", 30304, u"ﾌｧｲﾙ名が無効です。"},
                      OpenErrorCase{"NoSoundServer", 30263, u"ﾃﾞﾊﾞｲｽを開けないか、または認識できません。"},
                      OpenErrorCase{"InvalidDevice", 30257, u"ﾃﾞﾊﾞｲｽ ID が無効です。"},
                      OpenErrorCase{"DriverLoad", 30266, u"ﾒﾃﾞｨｱ ﾃﾞﾊﾞｲｽ ﾄﾞﾗｲﾊﾞのﾛｰﾄﾞ時にｴﾗｰが発生しました。"},
                      OpenErrorCase{"Unsupported", 30274, u"このﾃﾞﾊﾞｲｽではｱｸｼｮﾝを実行できません。"},
                      OpenErrorCase{"FileNotFound", 30275, u"原因不明のｴﾗｰ ( 30275)。"}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(TrackLoad, AnAdvanceOntoABrokenFileStopsThereAndTheUserGoesOn) {
  PlayingFolder music({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
  music.mci().setOpenError(music.path(QStringLiteral("b.wav")), 30304);
  music.program().player().PlayTrack();
  // The end of a.wav makes the player open b.wav; that failure must leave nothing open, not skip
  // on to c.wav.
  music.mci().fireCompletion(platform::completion_code::kSuccessful);
  EXPECT_EQ(music.mci().mode(), TransportMode::NotOpen);
  EXPECT_FALSE(music.program().ended());
  // The user double-clicks the next entry and it plays.
  music.names().setListIndex(2);
  EXPECT_EQ(music.open(), u"c.wav");
}

TEST(TrackLoad, ABrokenFirstEntryAtStartDoesNotEndTheProgram) {
  testing::ProgramFixture fixture;
  const QString folder = fixture.makeMusicFolder(QStringLiteral("music"), {QStringLiteral("a.wav")});
  fixture.writeSettings({QStringLiteral("Directry=") + folder});
  // Set before start(), because start-up itself opens the first entry.
  fixture.openErrors.insert(folder + QStringLiteral("/a.wav"), 30304);
  Program& program = fixture.start();
  EXPECT_FALSE(program.ended());
  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("frmWave")));
  EXPECT_TRUE(program.IsFormVisible(QStringLiteral("dirlist")));
  EXPECT_EQ(fixture.dialogs().texts(), QStringList{QStringLiteral("ﾌｧｲﾙ名が無効です。")});
}

// The player needs no window: it keeps what it shows, and a window only mirrors it.
TEST(Player, WithoutItsWindowKeepsWhatItShows) {
  // The temporary folders are declared before the program, so they outlive it: locals are
  // destroyed in reverse order.
  testing::TempConfigHome home;
  testing::TempFolder files;
  const QString track = files.write(QStringLiteral("a.wav"), {});
  ProgramServices services;
  services.dialogs = std::make_unique<testing::ScriptedDialogs>();
  auto transport = std::make_unique<testing::ScriptedTransport>();
  // Taken before the move: the object keeps its address when ownership passes to the program.
  testing::ScriptedTransport& mci = *transport;
  mci.setLengthFor(track, 247000);
  services.transport = std::move(transport);
  Program program(std::move(services));
  program.SettingsFilePath = files.file(QStringLiteral("SONELKA.INI"));
  Player& player = program.player();

  ASSERT_TRUE(player.LoadTrack(track));
  EXPECT_EQ(player.caption(), u"a.wav");
  // 247000 ms is 247 s, so 4:07; a zero position shows a single seconds digit.
  EXPECT_EQ(player.timeText(), u"0:0/4:07");
  EXPECT_EQ(player.barScale().maximum, 32767);
  player.PlayLoadedTrack();
  mci.setPosition(3000);
  mci.fireStatus();
  EXPECT_EQ(player.timeText(), u"0:03/4:07");
  // 3000 * 32767 / 247000 is 397.98, so the bar value is rounded; cutting it off would give 397.
  EXPECT_EQ(player.barValue(), 398);

  // A track that cannot be opened empties the player, also its time: the bar's return
  // to 0 is no seek on nothing.
  mci.log.clear();
  player.PlayTrack(files.file(QStringLiteral("missing.wav")));
  EXPECT_EQ(player.caption(), QString());
  EXPECT_EQ(player.timeText(), QString());
  EXPECT_EQ(player.barValue(), 0);
  EXPECT_FALSE(mci.log.contains(u"From=0"));
  // Asked last, so it covers loading, playing, the status update and the failed open.
  EXPECT_FALSE(program.IsFormLoaded(PlayerWindow::kFormName()));
}

}  // namespace
}  // namespace sonelka
