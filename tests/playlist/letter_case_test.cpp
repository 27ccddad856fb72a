// A folder whose names differ in letter case alone: on Linux these are different tracks.

#include <gtest/gtest.h>

#include <QTest>

#include "playback/player.h"
#include "playback/player_test_support.h"
#include "playlist/folder_engine.h"

namespace sonelka {
namespace {

using platform::TransportButton;
using platform::TransportMode;
using testing::PlayingFolder;

// Sorted: A.wav, a.wav, b.wav.
const QStringList kCaseTwins = {QStringLiteral("a.wav"), QStringLiteral("A.wav"), QStringLiteral("b.wav")};

// Shows the window so that its entries have places to click on; entryCentre() gives the point in
// the list's viewport.
struct CaseTwins : PlayingFolder {
  CaseTwins() : PlayingFolder(kCaseTwins) { playlist().show(); }
  QPoint entryCentre(int index) { return names().entryRect(index).center(); }
};

TEST(LetterCase, AClickOrDoubleClickOnTheOtherSpellingTakesThatTrack) {
  CaseTwins music;
  ASSERT_EQ(music.open(), u"A.wav");
  // Row 1 is a.wav while A.wav is open. Compared without regard to case, the click would seem to
  // choose the track already loaded.
  QTest::mouseClick(music.names().viewport(), Qt::LeftButton, {}, music.entryCentre(1));
  EXPECT_EQ(music.open(), u"a.wav");

  QTest::mouseClick(music.names().viewport(), Qt::LeftButton, {}, music.entryCentre(0));
  ASSERT_EQ(music.open(), u"A.wav");
  music.mci().setMode(TransportMode::Playing);  // a click then only selects
  // As a click alone loads nothing while playing, the change to a.wav is the work of the
  // double-click.
  QTest::mouseDClick(music.names().viewport(), Qt::LeftButton, {}, music.entryCentre(1));
  EXPECT_EQ(music.open(), u"a.wav");
  EXPECT_EQ(music.program().CurrentWavePath, music.path(QStringLiteral("a.wav")));
}

TEST(LetterCase, RepeatAllAndPrevStepFromTheExactTrack) {
  CaseTwins music;
  music.loadEntry(1);
  // From a.wav in row 1 the next is b.wav. Mistaken for A.wav in row 0, it would step to a.wav
  // again.
  music.mci().fireCompletion(platform::completion_code::kSuccessful);
  EXPECT_EQ(music.open(), u"b.wav");

  music.mci().pressButton(TransportButton::Stop);
  music.loadEntry(0);
  ASSERT_EQ(music.open(), u"A.wav");
  music.mci().setPosition(200);
  music.mci().pressButton(TransportButton::Prev);
  EXPECT_EQ(music.open(), u"b.wav");  // before the first entry: the last
}

TEST(LetterCase, ASavedSelectionRestoresEachSpelling) {
  CaseTwins music;
  // Each line has an entry of its exact spelling. If both lines went to the first match that
  // ignores case, one of rows 0 and 1 would stay unselected.
  music.fixture.home.root().write(
      QStringLiteral("config/tavur/sonelka/DIRLIST") + music.folder + QStringLiteral("/dirlist.txt"),
      "a.wav\r\nA.wav\r\n");
  ScanFolder(music.program(), music.folder);
  EXPECT_TRUE(music.names().selected(0));
  EXPECT_TRUE(music.names().selected(1));
  EXPECT_FALSE(music.names().selected(2));
}

}  // namespace
}  // namespace sonelka
