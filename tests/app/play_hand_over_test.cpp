// A file handed to the running copy to play (a later start's --play, the sound menu's
// OpenUri) and the sound menu's buttons, while a track plays and its text is edited.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <functional>

#include "app/desktop_session.h"
#include "app/media_controls.h"
#include "companion/companion_fixture.h"
#include "playback/player.h"
#include "program/settings.h"
#include "volume/volume_memory.h"
#include "volume/volume_test_support.h"

namespace sonelka {
namespace {

using namespace Qt::StringLiterals;
using platform::TransportMode;

struct HandOverCase {
  const char* name;
  bool otherFolder;
  bool byOpenUri;  // else a later start's --play
};

class PlayHandOver : public ::testing::TestWithParam<HandOverCase> {};

// The file plays at once, and a.wav is left as a double-click on the file's entry leaves
// it: its text's save question first, its volume remembered.
TEST_P(PlayHandOver, PlaysTheFileOverThePlayingTrack) {
  const HandOverCase& row = GetParam();
  testing::VolumeProgram music({u"a.wav"_s, u"b.wav"_s}, testing::kWaveMode, true, {u"TxtList.Show=-1"_s});
  music.fixture.mixerSetup.wave = platform::StereoVolume{32768, 32768};
  const QString other = music.fixture.makeMusicFolder(u"other"_s, {u"c.wav"_s});
  music.start();
  music.program().player().PlayTrack();
  ASSERT_EQ(music.mci().mode(), TransportMode::Playing);
  music.bar().setValue(30);
  QTest::keyClick(music.program().form<TextWindow>().text1, Qt::Key_X);

  const QString file = row.otherFolder ? other + u"/c.wav"_s : music.path(u"b.wav"_s);
  platform::SingleInstance noMeeting{QString()};
  platform::TerminationSignals handlers;
  DesktopSession session(music.program(), noMeeting, handlers);
  if (row.byOpenUri) {
    EXPECT_EQ(ProgramMediaControls(music.program()).openFile(file), QString());
  } else {
    session.open(parseCommandLine({u"--play"_s, file}, u"/"_s));
  }

  EXPECT_EQ(music.mci().fileName(), file);
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
  EXPECT_EQ(music.mci().updateInterval(), 1000);
  EXPECT_EQ(music.names().text(music.names().listIndex()), platform::fileNamePart(file));
  EXPECT_EQ(music.fixture.dialogs().texts(), QStringList{u"保存しますか"_s});
  EXPECT_EQ(ReadSetting(kVolumeSection, u"a.wav"_s, music.mirrorFile(kWaveVolumeFileName)), u"70");
}

INSTANTIATE_TEST_SUITE_P(Table, PlayHandOver,
                         ::testing::Values(HandOverCase{"PlaySameFolder", false, false},
                                           HandOverCase{"PlayOtherFolder", true, false},
                                           HandOverCase{"OpenUriSameFolder", false, true},
                                           HandOverCase{"OpenUriOtherFolder", true, true}),
                         [](const auto& row) { return std::string(row.param.name); });

struct UnderQuestionCase {
  const char* name;
  std::function<void(testing::CompanionFolder&, DesktopSession&)> come;
  const char* playsAfter;
};

class UnderTheSaveQuestion : public ::testing::TestWithParam<UnderQuestionCase> {};

// What comes from the desktop while the save question is up (asked here by closing the
// text window) would ask again and change the track under it: it waits for the answer.
TEST_P(UnderTheSaveQuestion, WaitsForTheAnswer) {
  const UnderQuestionCase& row = GetParam();
  testing::CompanionFolder music({{u"a.wav"_s, {}}, {u"b.wav"_s, {}}}, {u"TxtList.Show=-1"_s});
  music.fixture.files.write(u"other/c.wav"_s, {});
  music.start();
  music.program().player().PlayTrack();
  music.type(u"x"_s);
  platform::SingleInstance noMeeting{QString()};
  platform::TerminationSignals handlers;
  DesktopSession session(music.program(), noMeeting, handlers);
  QString openUnderTheQuestion;
  music.dialogs().whileNextBoxOpen = [&] {
    row.come(music, session);
    QCoreApplication::processEvents();
    openUnderTheQuestion = platform::fileNamePart(music.fixture.transport().fileName());
  };
  music.text().close();
  ASSERT_FALSE(openUnderTheQuestion.isEmpty()) << "no question came";
  QCoreApplication::processEvents();

  EXPECT_EQ(openUnderTheQuestion, u"a.wav");
  EXPECT_EQ(music.dialogs().texts(), QStringList{u"保存しますか"_s});
  EXPECT_EQ(platform::fileNamePart(music.fixture.transport().fileName()),
            QString::fromLatin1(row.playsAfter));
  EXPECT_EQ(music.fixture.transport().mode(), TransportMode::Playing);
}

INSTANTIATE_TEST_SUITE_P(
    Table, UnderTheSaveQuestion,
    ::testing::Values(UnderQuestionCase{"PlayHandedOver",
                                        [](testing::CompanionFolder& music, DesktopSession& session) {
                                          session.open(parseCommandLine(
                                              {u"--play"_s, music.fixture.files.file(u"other/c.wav"_s)},
                                              u"/"_s));
                                        },
                                        "c.wav"},
                      UnderQuestionCase{"SoundMenuNext",
                                        [](testing::CompanionFolder& music, DesktopSession&) {
                                          ProgramMediaControls(music.program()).next();
                                        },
                                        "b.wav"}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sonelka
