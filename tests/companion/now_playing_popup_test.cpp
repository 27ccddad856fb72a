/*
 * Checks the popup that names the track now playing, first its arithmetic and then the window
 * itself. The free functions are tested with plain rectangles and strings: where the popup goes,
 * how it moves aside for the player, what text it shows and how long it stays. The later tests
 * start the program with a folder of two tracks, change the current entry and look at the popup's
 * label, timer, position and effect on the focus. Positions and sizes are in twips, 15 to a pixel
 * at 96 DPI.
 */
#include "companion/now_playing_popup.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

#include "companion/companion_fixture.h"
#include "companion/popup_place.h"
#include "platform/toolkit/screen_metrics.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

using testing::CompanionFolder;

// 384 x 70 pixels at 96 DPI. The expected places below are worked out from this size.
const QSize kPopup(5760, 1050);

TEST(PopupPlace, NinePlacesOnAScreenWithATaskbarAtTheBottom) {
  // 1024 x 768 pixels at 96 DPI, a taskbar 40 pixels (600 twips) high.
  const QRect available(0, 0, 15360, 11520 - 600);
  // Free width is 15360 - 5760 = 9600, so the columns start at 0, 4800 and 9600. Free height is
  // 10920 - 1050 = 9870, so the rows start at 0, 4935 and 9870, and the lowest ends where the
  // taskbar begins.
  const struct {
    PopupPosition position;
    QPoint place;
  } cases[] = {
      {PopupPosition::LeftTop, {0, 0}},          {PopupPosition::CenterTop, {4800, 0}},
      {PopupPosition::RightTop, {9600, 0}},      {PopupPosition::Left, {0, 4935}},
      {PopupPosition::Center, {4800, 4935}},     {PopupPosition::Right, {9600, 4935}},
      {PopupPosition::LeftUnder, {0, 9870}},     {PopupPosition::CenterUnder, {4800, 9870}},
      {PopupPosition::RightUnder, {9600, 9870}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(static_cast<int>(row.position));
    EXPECT_EQ(popupPlace(row.position, available, kPopup), row.place);
  }
}

TEST(PopupPlace, APanelAtAnotherEdgeNeverPushesThePopupOffTheScreen) {
  // The area's own corner is added to the place inside it. With a panel at the top the bottom row
  // is at 600 + 10920 - 1050 = 10470; with one at the left the centre is at 900 + (14460 - 5760) /
  // 2. In the last row one twip is left over each way, and half of it is 0.
  const struct {
    const char* name;
    QRect available;
    PopupPosition position;
    QPoint place;
  } cases[] = {
      {"panel at the top: the top row sits below it",
       {0, 600, 15360, 10920},
       PopupPosition::CenterTop,
       {4800, 600}},
      {"panel at the top: the bottom row reaches the screen's bottom",
       {0, 600, 15360, 10920},
       PopupPosition::RightUnder,
       {9600, 10470}},
      {"panel at the left", {900, 0, 14460, 11520}, PopupPosition::LeftUnder, {900, 10470}},
      {"panel at the left, middle", {900, 0, 14460, 11520}, PopupPosition::Center, {900 + 4350, 5235}},
      {"panel at the right", {0, 0, 14460, 11520}, PopupPosition::RightTop, {8700, 0}},
      {"an odd remainder rounds toward zero", {0, 0, 5761, 1051}, PopupPosition::Center, {0, 0}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(popupPlace(row.position, row.available, kPopup), row.place);
  }
}

// The player (6285 x 825 twips and a frame) on a screen of 640 x 512 pixels, as 1280 x
// 1024 at 200 %: the popup keeps clear of its buttons and time.
TEST(PopupPlace, APopupThatWouldCoverThePlayerGoesBesideIt) {
  const QRect available(0, 0, 9600, 7680);
  // Covers 300 to 1500 from top to bottom, so it meets the top row (0 to 1050) but not the middle
  // row, which starts at 3315.
  const QRect atTheTop(300, 300, 6315, 1200);
  // Only the height of the place changes. The top and middle rows go to the player's lower edge,
  // as with 3000 + 1200 = 4200; the bottom row goes above it, at 6000 - 1050 = 4950. If the player
  // reaches down to 7680, nothing fits below and the middle row goes to 3000 - 1050 = 1950.
  const struct {
    const char* name;
    QRect player;
    PopupPosition position;
    QPoint place;
  } cases[] = {
      {"top row: below the player", atTheTop, PopupPosition::CenterTop, {1920, 1500}},
      {"top left: below it too", atTheTop, PopupPosition::LeftTop, {0, 1500}},
      {"middle row, clear of it: where it was", atTheTop, PopupPosition::Center, {1920, 3315}},
      {"bottom row, clear of it: where it was", atTheTop, PopupPosition::LeftUnder, {0, 6630}},
      {"the player at the bottom: the bottom row goes above it",
       {300, 6000, 6315, 1200},
       PopupPosition::LeftUnder,
       {0, 4950}},
      {"the player in the middle: the middle row goes below it",
       {0, 3000, 6315, 1200},
       PopupPosition::Center,
       {1920, 4200}},
      {"no room below: above instead", {0, 3000, 6315, 4680}, PopupPosition::Center, {1920, 1950}},
      {"no room either way: where it was", {0, 0, 6315, 7680}, PopupPosition::CenterTop, {1920, 0}},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    // The position is passed a second time because the row decides which side of the player is
    // tried first.
    EXPECT_EQ(popupPlaceClearOf(popupPlace(row.position, available, kPopup), row.position, kPopup, row.player,
                                available),
              row.place);
  }
}

// The case of the extension does not matter, and one that is not a track's, such as .m4a here,
// stays in the text. A name that is nothing but the extension is kept, as the popup would
// otherwise be blank, and a path ending in a slash comes back whole.
TEST(PopupText, TheTracksNameWithoutItsTrackExtension) {
  const struct {
    QString path, text;
  } cases[] = {
      {u"/music/Song.wav"_s, u"Song"_s},
      {u"/music/Song.WAV"_s, u"Song"_s},
      {u"/music/.wav"_s, u".wav"_s},
      {u"Song.wav"_s, u"Song"_s},
      {u"/music/folder/"_s, u"/music/folder/"_s},
      {u"/music/Song.m4a"_s, u"Song.m4a"_s},
      {u"/music/Song.Mp3"_s, u"Song"_s},
      {u"/music/Song.flac"_s, u"Song"_s},
      {u"/music/Song.opus"_s, u"Song"_s},
      {u"/music/曲.Wav"_s, u"曲"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.path.toStdString());
    EXPECT_EQ(popupText(row.path), row.text);
  }
}

// Halves round to the even number: 2.5 gives 2 seconds and 3.5 gives 4. Negative or unreadable
// text gives 0. A huge number is cut to 2147483 seconds, the most whole seconds whose milliseconds
// fit a 32-bit int.
TEST(PopupText, SecondsBecomeTheTimersInterval) {
  const struct {
    QString seconds;
    int milliseconds;
  } cases[] = {
      {u"2"_s, 2000},
      {u"45"_s, 45000},
      {u"99"_s, 99000},
      {u"0"_s, 0},
      {u"-3"_s, 0},
      {u"2.5"_s, 2000},
      {u"3.5"_s, 4000},
      {u" 7 "_s, 7000},
      {u"abc"_s, 0},
      {u""_s, 0},
      {u"99999999999"_s, 2147483000},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.seconds.toStdString());
    EXPECT_EQ(popupIntervalMs(row.seconds), row.milliseconds);
  }
}

// Starts the program in its constructor, so a test finds the popup for First.wav, the first entry,
// already up and must not call start() itself.
struct PopupFolder : CompanionFolder {
  explicit PopupFolder(const QString& seconds,
                       const QString& position = u"OPT_PopupWaveStart_Pos_CenterTop"_s)
      : CompanionFolder({{u"First.wav"_s, {}}, {u"Second.WAV"_s, {}}, {u"First.txt"_s, "words"}},
                        // The player lower down, clear of the rows at the top.
                        {u"PopupWaveStart=True"_s, u"PopupWaveStart_Sec="_s + seconds,
                         u"PopupWaveStart_Pos="_s + position, u"frmWave.Top=3000"_s}) {
    start();
  }
  NowPlayingPopup& popup() { return program().form<NowPlayingPopup>(); }
};

TEST(NowPlayingPopup, ShowsTheTrackAndHidesWhenItsTimeIsUp) {
  PopupFolder music(u"2"_s);
  EXPECT_TRUE(music.popup().isVisible());
  EXPECT_EQ(music.popup().LBL_MSG->text(), u"First"_s);
  EXPECT_EQ(music.popup().Timer1->interval(), 2000);
  EXPECT_TRUE(music.popup().Timer1->isActive());
  const platform::ScreenMetrics screen = platform::primaryScreenMetrics();
  EXPECT_EQ(music.popup().Left(), (screen.widthTwips - 5760) / 2);
  EXPECT_EQ(music.popup().Top(), 0);

  // Fires the signal by hand instead of waiting two seconds. The timer itself has not run out, so
  // its being inactive afterwards shows that the handler stopped it.
  QMetaObject::invokeMethod(music.popup().Timer1, "timeout");
  EXPECT_FALSE(music.popup().isVisible());
  EXPECT_FALSE(music.popup().Timer1->isActive());
}

TEST(NowPlayingPopup, ZeroSecondsKeepItUpAndANewTrackReplacesItWithAFreshCountdown) {
  PopupFolder music(u"0"_s, u"OPT_PopupWaveStart_Pos_RightUnder"_s);
  EXPECT_TRUE(music.popup().isVisible());
  // An interval of 0 means no countdown at all; a timer started with 0 would hide the popup at
  // once.
  EXPECT_FALSE(music.popup().Timer1->isActive());

  music.play(1);
  EXPECT_EQ(music.popup().LBL_MSG->text(), u"Second"_s);
  EXPECT_TRUE(music.popup().isVisible());
  const platform::ScreenMetrics screen = platform::primaryScreenMetrics();
  EXPECT_EQ(music.popup().Left(), screen.widthTwips - 5760);
  // QRect::bottom() is the last row inside the rectangle, so 1 is added to get the edge. The
  // height uses the available area, which leaves out panels.
  EXPECT_EQ(music.popup().Top(), screen.availableTwips.bottom() + 1 - 1050);
}

TEST(NowPlayingPopup, ANewPopupRestartsTheCountdown) {
  PopupFolder music(u"5"_s);
  // Long enough that a restarted countdown shows plainly, also under load.
  testing::pumpFor(1000);
  // About 4000 of the 5000 ms are left here. A restart brings it back near 5000, well over the
  // margin of 300, while a countdown that ran on could only be lower.
  const int leftBefore = music.popup().Timer1->remainingTime();
  ASSERT_LT(leftBefore, 4500);
  music.play(1);
  EXPECT_GT(music.popup().Timer1->remainingTime(), leftBefore + 300);
  EXPECT_EQ(music.popup().LBL_MSG->text(), u"Second"_s);
}

TEST(NowPlayingPopup, TheUserTypingElsewhereKeepsTheFocus) {
  PopupFolder music(u"2"_s);
  // Hides the popup from start-up, so that finding it visible later means the new track showed it.
  music.popup().hide();
  music.text().activateWindow();
  // Activation arrives through the event loop, so the test waits for it before it sets the focus.
  ASSERT_TRUE(testing::pumpUntil([&] { return QApplication::activeWindow() == &music.text(); }));
  music.text().text1->setFocus();
  music.play(1);
  // Gives a late activation of the popup time to arrive, so that a stolen focus would be seen by
  // the checks below.
  testing::pumpFor(50);
  EXPECT_TRUE(music.popup().isVisible());
  EXPECT_EQ(QApplication::activeWindow(), &music.text());
  EXPECT_EQ(QApplication::focusWidget(), music.text().text1);
}

}  // namespace
}  // namespace sonelka
