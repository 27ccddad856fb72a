/*
 * Drives the started program through a scripted transport and checks what the player window, the
 * playlist and the transport's log show afterwards. A test loads an entry, puts the transport in
 * some position or mode, then presses a button or reports an end, a status or a sound event. Each
 * test builds its own PlayingFolder, so nothing carries over. Order matters: the log is cleared
 * after the set-up so that it holds just the step under test, processEvents lets a button's own
 * completion arrive, and a status has to arm the bar before its moves seek in a playing track.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <functional>

#include "companion/text_window.h"
#include "playback/player.h"
#include "playback/player_test_support.h"
#include "playback/track_time.h"

namespace sonelka {
namespace {

using platform::TransportButton;
using platform::TransportMode;
using testing::PlayingFolder;
// The completion code of a track that ran to its end, as fireCompletion hands it to the player.
constexpr int kEnded = platform::completion_code::kSuccessful;

// The names are in list order, so an index here is also the playlist's index: 0 is a.wav and 3 is
// d.wav.
const QStringList kFour = {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav"),
                           QStringLiteral("d.wav")};

// A fresh load writes the elapsed time as 0:0, while a status gives the seconds two digits, as in
// 0:03. The track lasts 60000 ms, more than the bar can count in milliseconds, so the bar's
// maximum is 32767 instead of the length. An update interval of 0 means that no status
// notifications run while nothing plays.
TEST(PlayerWindow, StartUpLoadsTheFirstEntryWithoutPlaying) {
  PlayingFolder music(kFour);
  EXPECT_EQ(music.open(), u"a.wav");
  EXPECT_EQ(music.mci().mode(), TransportMode::Stopped);
  EXPECT_EQ(music.player().windowTitle(), u"a.wav");
  EXPECT_EQ(music.player().lblWaveSec->text(), u"0:0/1:00");
  EXPECT_EQ(music.player().hsbWave->maximum(), 32767);
  EXPECT_EQ(music.mci().updateInterval(), 0);
}

// The mode is a pointer to a member because the table is built before any playlist window exists;
// the test applies it to its own window.
struct AdvanceCase {
  const char* name;
  QAction* PlaylistWindow::*repeat;
  std::vector<int> selected;
  int ended;
  int expected;  // -1: nothing plays
};

class PlayerAdvance : public ::testing::TestWithParam<AdvanceCase> {};

TEST_P(PlayerAdvance, PicksTheNextEntryByRepeatMode) {
  const AdvanceCase& row = GetParam();
  PlayingFolder music(kFour);
  music.setRepeat(music.playlist().*row.repeat);
  music.selectOnly(row.selected);
  // Makes the entry current without playing it, so a Play in the log can come only from the
  // completion below.
  music.loadEntry(row.ended);
  music.mci().log.clear();
  music.mci().fireCompletion(kEnded);
  if (row.expected < 0) {
    EXPECT_FALSE(music.mci().log.contains(u"Play"));
    EXPECT_EQ(music.open(), kFour[row.ended]);
  } else {
    EXPECT_EQ(music.open(), kFour[row.expected]);
    EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
    EXPECT_EQ(music.names().listIndex(), row.expected);
    EXPECT_EQ(music.mci().updateInterval(), 1000);
  }
}

// With entries 0 and 2 selected, an end at 0 goes to 2, and an end at 2 or at the unselected 3
// wraps round to 0. With nothing selected no entry can follow, so the ended track stays open.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerAdvance,
    ::testing::Values(AdvanceCase{"AllWrapsAfterTheLast", &PlaylistWindow::MN_Repeat_ALL, {}, 3, 0},
                      AdvanceCase{"AllGoesOn", &PlaylistWindow::MN_Repeat_ALL, {}, 1, 2},
                      AdvanceCase{"SelectedWraps", &PlaylistWindow::MN_Repeat_SEL, {0, 2}, 2, 0},
                      AdvanceCase{"SelectedSkipsUnselected", &PlaylistWindow::MN_Repeat_SEL, {0, 2}, 3, 0},
                      AdvanceCase{"SelectedForward", &PlaylistWindow::MN_Repeat_SEL, {0, 2}, 0, 2},
                      AdvanceCase{"SelectedNothing", &PlaylistWindow::MN_Repeat_SEL, {}, 1, -1},
                      AdvanceCase{"OneRepeatsItself", &PlaylistWindow::MN_Repeat_ONE, {}, 2, 2}),
    [](const auto& row) { return std::string(row.param.name); });

struct OneLoadCase {
  const char* name;
  bool prev;  // Prev in the first second, else the track's natural end
  const char* next;
  QStringList before;  // what reaches the transport before the next track's load
  QStringList after;   // and after it
};

class OneLoadPerTrack : public ::testing::TestWithParam<OneLoadCase> {};

// Making the next entry current loads it through the playlist's click rule; playing it
// must not load it a second time (a second Close/Open and volume-file write).
TEST_P(OneLoadPerTrack, TheNextTrackIsOpenedOnce) {
  const OneLoadCase& row = GetParam();
  PlayingFolder music(kFour);
  // No repeat mode is set here because the program starts in ALL: from entry 1 an end goes on to 2
  // and Prev goes back to 0.
  music.loadEntry(1);
  music.program().player().PlayTrack();
  music.mci().log.clear();
  if (row.prev) {
    music.mci().setPosition(300);
    music.mci().pressButton(TransportButton::Prev);
  } else {
    music.mci().endTrack();
  }
  // The whole log is compared in order, so an extra Close or Open anywhere fails the row. For the
  // Prev row it must read Stop, Close, FileName with the path of a.wav, Open, Play, Prev.
  const QStringList load{QStringLiteral("Close"),
                         QStringLiteral("FileName=") + music.path(QString::fromLatin1(row.next)),
                         QStringLiteral("Open"), QStringLiteral("Play")};
  EXPECT_EQ(music.mci().log, row.before + load + row.after);
  EXPECT_EQ(music.open(), QString::fromLatin1(row.next));
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
  EXPECT_EQ(music.mci().updateInterval(), 1000);
}

INSTANTIATE_TEST_SUITE_P(Table, OneLoadPerTrack,
                         ::testing::Values(OneLoadCase{"NaturalEnd", false, "c.wav", {}, {}},
                                           // The rule's Stop, and the button's own action after the rule.
                                           OneLoadCase{"PrevInTheFirstSecond",
                                                       true,
                                                       "a.wav",
                                                       {QStringLiteral("Stop")},
                                                       {QStringLiteral("Prev")}}),
                         [](const auto& row) { return std::string(row.param.name); });

// With no mode checked nothing picks a next entry, so the completion leaves b.wav loaded and
// starts nothing.
TEST(PlayerWindow, NoRepeatModeStopsAfterTheTrack) {
  PlayingFolder music(kFour);
  music.setRepeat(nullptr);
  music.loadEntry(1);
  music.mci().log.clear();
  music.mci().fireCompletion(kEnded);
  EXPECT_FALSE(music.mci().log.contains(u"Play"));
  EXPECT_EQ(music.open(), u"b.wav");
}

// The loaded file is no entry of the list, so its end has no place to go on from and starts the
// list at entry 0. That entry has been current since start-up: going on from the current entry
// would open b.wav instead.
TEST(PlayerWindow, OpenTrackFromAnotherFolderContinuesWithTheFirstEntry) {
  PlayingFolder music(kFour);
  music.program().player().LoadTrack(music.fixture.files.write(QStringLiteral("other/zzz.wav"), {}));
  ASSERT_EQ(music.open(), u"zzz.wav");
  music.mci().fireCompletion(kEnded);
  EXPECT_EQ(music.open(), u"a.wav");
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
}

// With 0 and 3 selected, Prev steps from the unselected 1 back to 0, and from 0 it wraps round to
// 3. Both presses come at 400 and 200 ms, inside the first second; after that Prev would return to
// the track's start instead of stepping.
TEST(PlayerWindow, PrevInTheFirstSecondStepsBackAmongSelectedEntries) {
  PlayingFolder music(kFour);
  music.setRepeat(music.playlist().MN_Repeat_SEL);
  music.selectOnly({0, 3});
  music.loadEntry(1);
  music.mci().setPosition(400);
  music.mci().pressButton(TransportButton::Prev);
  EXPECT_EQ(music.open(), u"a.wav");
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);

  music.mci().setPosition(200);
  music.mci().pressButton(TransportButton::Prev);
  EXPECT_EQ(music.open(), u"d.wav");
  EXPECT_TRUE(music.names().selected(3));

  // No completion is left to be ignored: d's end advances.
  music.mci().fireCompletion(kEnded);
  // The end moves forward from 3, the last selected entry, and so wraps to 0.
  EXPECT_EQ(music.open(), u"a.wav");
}

struct PrevLateCase {
  const char* name;
  TransportMode before;
  TransportMode after;
  int interval;  // the status notification's interval after Prev
};

class PlayerPrevLate : public ::testing::TestWithParam<PrevLateCase> {};

// Prev 1.5 s into a track returns to its start; a playing track plays on with its bar and
// label running; and no later natural end is swallowed by the flag Prev sets.
TEST_P(PlayerPrevLate, ReturnsToTheStartAndTheNextEndAdvances) {
  const PrevLateCase& row = GetParam();
  PlayingFolder music(kFour);
  music.loadEntry(1);
  music.program().player().PlayTrack();
  music.mci().fireStatus();  // arms the bar, as while playing
  if (row.before == TransportMode::Paused) music.mci().pressButton(TransportButton::Pause);
  if (row.before == TransportMode::Stopped) music.mci().pressButton(TransportButton::Stop);
  // Set after Pause or Stop, so Prev meets 1500 ms in all rows, whatever those buttons did to the
  // position.
  music.mci().setPosition(1500);
  music.mci().log.clear();
  music.mci().pressButton(TransportButton::Prev);
  QCoreApplication::processEvents();  // Prev's own completion arrives

  // The rule's "Prev", then the button's own action; nothing else reaches the transport.
  EXPECT_EQ(music.mci().log, (QStringList{QStringLiteral("Prev"), QStringLiteral("Prev")}));
  EXPECT_EQ(music.mci().mode(), row.after);
  EXPECT_EQ(music.mci().position(), 0);
  EXPECT_EQ(music.player().hsbWave->value(), 0);
  EXPECT_EQ(music.mci().updateInterval(), row.interval);
  EXPECT_EQ(music.open(), u"b.wav");

  // The flag must be spent by now. Were it still set, this end would be taken for Prev's own
  // completion and b.wav would stay loaded.
  music.mci().fireCompletion(kEnded);
  EXPECT_EQ(music.open(), u"c.wav");
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
}

// A paused track comes out stopped, not paused, so only the playing row keeps its notifications,
// at 1000 ms.
INSTANTIATE_TEST_SUITE_P(
    Table, PlayerPrevLate,
    ::testing::Values(PrevLateCase{"Playing", TransportMode::Playing, TransportMode::Playing, 1000},
                      PrevLateCase{"Paused", TransportMode::Paused, TransportMode::Stopped, 0},
                      PrevLateCase{"Stopped", TransportMode::Stopped, TransportMode::Stopped, 0}),
    [](const auto& row) { return std::string(row.param.name); });

// At 300 ms Prev would step to another entry, but without a repeat mode there is none to step to,
// so it falls back to rewinding c.wav.
TEST(PlayerWindow, PrevInTheFirstSecondWithoutRepeatOnlyRewinds) {
  PlayingFolder music(kFour);
  music.setRepeat(nullptr);
  music.loadEntry(2);
  music.mci().setPosition(300);
  music.mci().log.clear();
  music.mci().pressButton(TransportButton::Prev);
  QCoreApplication::processEvents();
  EXPECT_EQ(music.open(), u"c.wav");
  EXPECT_TRUE(music.mci().log.contains(u"Prev"));

  // Prev's own completion was taken; the next end is the track's.
  music.setRepeat(music.playlist().MN_Repeat_ALL);
  // ALL was checked just before this so that the end has a visible effect: a swallowed completion
  // would leave c.wav open, a counted one opens d.wav.
  music.mci().fireCompletion(kEnded);
  EXPECT_EQ(music.open(), u"d.wav");
}

struct NextCase {
  const char* name;
  QAction* PlaylistWindow::*repeat;  // nullptr: no repeat mode
  std::vector<int> selected;
  int from;
  int expected;  // -1: the track stays, stopped at its end
};

class PlayerNext : public ::testing::TestWithParam<NextCase> {};

// Next takes the track to its end, and that is the track's end: the repeat mode picks
// what plays next, as at a natural end.
TEST_P(PlayerNext, EndsTheTrackAsItsNaturalEndDoes) {
  const NextCase& row = GetParam();
  PlayingFolder music(kFour);
  // A null member pointer must not be applied to an object, so rows without a repeat mode hand
  // setRepeat a null action instead.
  music.setRepeat(row.repeat == nullptr ? nullptr : music.playlist().*row.repeat);
  music.selectOnly(row.selected);
  music.loadEntry(row.from);
  music.program().player().PlayTrack();
  // 20 s into the minute puts the bar and the label away from both ends of the track, so their
  // later values prove that Next moved them.
  music.mci().setPosition(20000);
  music.mci().fireStatus();
  ASSERT_EQ(music.player().lblWaveSec->text(), u"0:20/1:00");
  music.mci().log.clear();
  music.mci().pressButton(TransportButton::Next);
  // Next's completion arrives through the event loop, and it is what lets the repeat mode pick the
  // next entry.
  QCoreApplication::processEvents();

  const QScrollBar& bar = *music.player().hsbWave;
  if (row.expected < 0) {
    EXPECT_EQ(music.open(), kFour[row.from]);
    EXPECT_EQ(music.mci().mode(), TransportMode::Stopped);
    // 60000 ms is the full length: with nothing to follow, the track rests at its end, and the bar
    // and the label must agree with that.
    EXPECT_EQ(music.mci().position(), 60000);
    EXPECT_EQ(bar.value(), bar.maximum());
    EXPECT_EQ(music.player().lblWaveSec->text(), u"1:00/1:00");
    EXPECT_EQ(music.mci().updateInterval(), 0);
    EXPECT_FALSE(music.mci().log.contains(u"Open"));
  } else {
    EXPECT_EQ(music.open(), kFour[row.expected]);
    EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
    EXPECT_EQ(music.mci().position(), 0);
    EXPECT_EQ(music.names().listIndex(), row.expected);
    EXPECT_EQ(bar.value(), 0);
    EXPECT_EQ(music.player().lblWaveSec->text(), u"0:0/1:00");
    EXPECT_EQ(music.mci().updateInterval(), 1000);
    // One load is right even where the mode picks the same entry: OnePlaysTheSameAgain opens b.wav
    // once more, not twice.
    EXPECT_EQ(music.mci().log.count(u"Open"), 1);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Table, PlayerNext,
    ::testing::Values(NextCase{"AllGoesOn", &PlaylistWindow::MN_Repeat_ALL, {}, 1, 2},
                      NextCase{"AllWrapsAfterTheLast", &PlaylistWindow::MN_Repeat_ALL, {}, 3, 0},
                      NextCase{"OnePlaysTheSameAgain", &PlaylistWindow::MN_Repeat_ONE, {}, 1, 1},
                      NextCase{"SelectedSkipsUnselected", &PlaylistWindow::MN_Repeat_SEL, {0, 2}, 0, 2},
                      NextCase{"SelectedNothingStaysAtTheEnd", &PlaylistWindow::MN_Repeat_SEL, {}, 1, -1},
                      NextCase{"NoRepeatStaysAtTheEnd", nullptr, {}, 1, -1}),
    [](const auto& row) { return std::string(row.param.name); });

struct QuestionCase {
  const char* name;
  std::function<void(PlayingFolder&)> ask;  // what asks to save while a.wav plays
  const char* playsAfter;
};

class QuestionUnderAnEnd : public ::testing::TestWithParam<QuestionCase> {};

// a.wav ends while the save question asked on leaving it is up: no second question, and
// one move after the answer, the one the user asked for or else the end's own.
TEST_P(QuestionUnderAnEnd, IsAskedOnceAndTheTrackMovesOnce) {
  const QuestionCase& row = GetParam();
  PlayingFolder music(kFour, {QStringLiteral("TxtList.Show=-1")});
  TextWindow& text = music.program().form<TextWindow>();
  ASSERT_TRUE(text.isVisible());
  music.program().player().PlayTrack();
  // The typed key makes the text differ from what was loaded, which is what brings up the save
  // question.
  QTest::keyClick(text.text1, Qt::Key_X);
  music.mci().log.clear();
  // Runs while the question is on screen, so the natural end arrives in the middle of the move
  // that ask has started.
  music.fixture.dialogs().whileNextBoxOpen = [&] { music.mci().endTrack(); };
  row.ask(music);
  QCoreApplication::processEvents();

  // A single text means that neither the end nor the resumed move asked again. A Yes would have
  // added the message that the text was saved.
  EXPECT_EQ(music.fixture.dialogs().texts(), QStringList{QStringLiteral("保存しますか")});
  EXPECT_EQ(music.open(), QString::fromLatin1(row.playsAfter));
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
  EXPECT_EQ(music.mci().log.count(u"Open"), 1);
}

// With the Next button two ends meet, the button's and the natural one. Counted separately they
// would go from a.wav past b.wav to c.wav, so b.wav proves a single move. The double click asks
// for c.wav itself, and the end's own choice, b.wav, has to give way to it.
INSTANTIATE_TEST_SUITE_P(
    Table, QuestionUnderAnEnd,
    ::testing::Values(
        QuestionCase{"ClosingTheTextWindow",
                     [](PlayingFolder& music) { music.program().form<TextWindow>().close(); }, "b.wav"},
        QuestionCase{"NextButton",
                     [](PlayingFolder& music) { music.mci().pressButton(TransportButton::Next); }, "b.wav"},
        QuestionCase{"DoubleClickOnAnother",
                     [](PlayingFolder& music) {
                       music.loadEntry(2);  // only makes it current: a.wav plays
                       emit music.names().DblClick();
                     },
                     "c.wav"}),
    [](const auto& row) { return std::string(row.param.name); });

// The loaded entry played again from the list reads its text again: what was typed is
// offered for saving first, as on leaving the track, and is in the file after a Yes.
TEST(PlayerWindow, ADoubleClickOnTheLoadedEntryOffersToSaveTheEditedText) {
  PlayingFolder music(kFour, {QStringLiteral("TxtList.Show=-1")});
  TextWindow& text = music.program().form<TextWindow>();
  ASSERT_TRUE(text.isVisible());
  music.program().player().PlayTrack();
  QTest::keyClicks(text.text1, QStringLiteral("kept"));
  music.fixture.dialogs().answers = {platform::MsgAnswer::Yes};
  // Entry 0 has been current since start-up, so this double click is on the playing a.wav.
  emit music.names().DblClick();

  EXPECT_EQ(music.fixture.dialogs().texts(),
            (QStringList{QStringLiteral("保存しますか"), QStringLiteral("保存しました")}));
  EXPECT_EQ(music.open(), u"a.wav");
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
  // The text is kept beside the wave, under the same base name with the ending TXT.
  QFile saved(music.path(QStringLiteral("a.TXT")));
  ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
  EXPECT_EQ(saved.readAll(), "kept");
  // Shows that the save came before the reading: a.wav had no text file until then, so reading
  // first would have left the window empty.
  EXPECT_EQ(text.text(), u"kept");
}

struct BrokenNextCase {
  const char* name;
  QAction* PlaylistWindow::*repeat;
  int from;
  bool prev;  // Prev in the first second, else the track's natural end
};

class BrokenNextTrack : public ::testing::TestWithParam<BrokenNextCase> {};

// Both directions lead to entry 2, c.wav, which cannot be opened: an end at 1 goes forward to it
// and Prev at 3 goes back to it. Making the entry current already tries to load it, so a second
// try on playing it would show the message twice.
TEST_P(BrokenNextTrack, IsToldOnce) {
  const BrokenNextCase& row = GetParam();
  PlayingFolder music(kFour);
  music.mci().setOpenError(music.path(QStringLiteral("c.wav")), platform::transport_error::kNotPlayable);
  music.setRepeat(music.playlist().*row.repeat);
  // Leaves out only entry 0, so the rows in the selected mode reach entry 2 just as those in ALL
  // do.
  music.selectOnly({1, 2, 3});
  music.loadEntry(row.from);
  music.fixture.dialogs().shown.clear();
  if (row.prev) {
    music.mci().setPosition(200);
    music.mci().pressButton(TransportButton::Prev);
  } else {
    music.mci().fireCompletion(kEnded);
  }
  EXPECT_EQ(music.fixture.dialogs().texts(), QStringList{QStringLiteral("ﾌｧｲﾙ名が無効です。")});
  EXPECT_EQ(music.mci().mode(), TransportMode::NotOpen);
  // The broken entry stays current; the player does not search on for one that opens.
  EXPECT_EQ(music.names().listIndex(), 2);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenNextTrack,
    ::testing::Values(BrokenNextCase{"EndInAll", &PlaylistWindow::MN_Repeat_ALL, 1, false},
                      BrokenNextCase{"EndInSelected", &PlaylistWindow::MN_Repeat_SEL, 1, false},
                      BrokenNextCase{"PrevInAll", &PlaylistWindow::MN_Repeat_ALL, 3, true},
                      BrokenNextCase{"PrevInSelected", &PlaylistWindow::MN_Repeat_SEL, 3, true}),
    [](const auto& row) { return std::string(row.param.name); });

TEST(PlayerWindow, StatusMovesTheBarAndTheTimeLabel) {
  PlayingFolder music(kFour);
  music.mci().setLengthFor(music.path(QStringLiteral("b.wav")), 247000);
  music.loadEntry(1);
  EXPECT_EQ(music.player().lblWaveSec->text(), u"0:0/4:07");
  music.program().player().PlayTrack();
  music.mci().setPosition(3000);
  // 3000 * 32767 / 247000 is 397.98, so the bar's 398 comes from rounding to the nearest unit, not
  // from cutting the fraction off.
  music.mci().fireStatus();
  EXPECT_EQ(music.player().lblWaveSec->text(), u"0:03/4:07");
  EXPECT_EQ(music.player().hsbWave->value(), 398);  // 3000 of 247000 ms on a 32767 bar
  // The status armed the bar: the user's move of it seeks.
  music.player().hsbWave->setValue(1000);
  EXPECT_EQ(music.mci().from(), seekTargetForBar(1000, 247000));

  // The transport has stopped without any button of the player. The next status finds that mode
  // and turns the notifications off.
  music.mci().setMode(TransportMode::Stopped);
  music.mci().fireStatus();
  EXPECT_EQ(music.mci().updateInterval(), 0);
}

TEST(PlayerWindow, MovingTheBarWhilePlayingSeeks) {
  PlayingFolder music(kFour);
  music.mci().setLengthFor(music.path(QStringLiteral("a.wav")), 600000);
  // Start-up loaded a.wav before its length was changed. Going to b.wav and back loads it again,
  // now with 600000 ms.
  music.loadEntry(1);
  music.loadEntry(0);
  music.program().player().PlayTrack();
  music.mci().fireStatus();  // arms the bar
  music.mci().log.clear();
  // 16384 * 600000 / 32767 is 300009.16, so the seek goes to 300009 ms. The label shows whole
  // seconds, hence 5:00, and the Play in the log carries on from the new place.
  music.player().hsbWave->setValue(16384);
  EXPECT_EQ(music.mci().from(), 300009);
  EXPECT_TRUE(music.mci().log.contains(u"Play"));
  EXPECT_EQ(music.player().lblWaveSec->text(), u"5:00/10:00");
}

// While the last track's tail is still heard, the player shows the new track only when
// the transport says it is heard; of loads in between, only the last one shows.
TEST(PlayerWindow, TheLoadedTrackShowsWhenItIsHeard) {
  PlayingFolder music(kFour);
  music.mci().setLengthFor(music.path(QStringLiteral("d.wav")), 247000);
  // From here on a load opens its file at once, but the title, the label and the bar wait for
  // trackAudible.
  music.mci().setPreviousTrackStillHeard(true);
  music.loadEntry(1);
  EXPECT_EQ(music.open(), u"b.wav");
  EXPECT_EQ(music.player().windowTitle(), u"a.wav");
  // Takes the place of b.wav as the waiting track, so b.wav is never shown.
  music.loadEntry(3);
  emit music.mci().trackAudible();
  EXPECT_EQ(music.player().windowTitle(), u"d.wav");
  EXPECT_EQ(music.player().lblWaveSec->text(), u"0:0/4:07");
  EXPECT_EQ(music.player().hsbWave->maximum(), 32767);

  // A title the player would not choose itself: were d.wav still waiting, the second signal would
  // write over it.
  music.player().setWindowTitle(QStringLiteral("moved on"));
  emit music.mci().trackAudible();  // nothing is waiting any more
  EXPECT_EQ(music.player().windowTitle(), u"moved on");
}

// At a natural end the bar still holds the ended track's place, armed for seeks. When
// the next track's show waits until it is heard, that track already plays: resetting
// the bar then must not seek, which would play it again from its start.
TEST(PlayerWindow, TheShowOfATrackAlreadyHeardIsNoSeek) {
  PlayingFolder music(kFour);
  music.loadEntry(1);
  music.program().player().PlayTrack();
  // At 2000 of 60000 ms the bar stands at 1092. It has to be away from 0 so that the later reset
  // is a real change of value, which the bar reports just as it reports a user's move.
  music.mci().setPosition(2000);
  music.mci().fireStatus();  // arms the bar at 2000
  ASSERT_EQ(music.player().hsbWave->value(), barValueForPosition(2000, 60000));
  music.mci().setPreviousTrackStillHeard(true);
  music.mci().endTrack();
  ASSERT_EQ(music.open(), u"c.wav");
  music.mci().setPosition(150);  // c has begun to be heard
  music.mci().log.clear();
  emit music.mci().trackAudible();
  EXPECT_EQ(music.player().windowTitle(), u"c.wav");
  EXPECT_EQ(music.player().hsbWave->value(), 0);
  // A seek would have put a Play in the log, as in MovingTheBarWhilePlayingSeeks, and taken the
  // position from 150 back to 0.
  EXPECT_EQ(music.mci().log, QStringList());
  EXPECT_EQ(music.mci().position(), 150);
  EXPECT_EQ(music.mci().mode(), TransportMode::Playing);
}

TEST(PlayerWindow, ALostSoundServerIsToldOnce) {
  PlayingFolder music(kFour);
  emit music.mci().soundServerLost();
  // Asserted, not just expected, because the lines after it read the first box and must not run on
  // an empty list.
  ASSERT_EQ(music.fixture.dialogs().shown.size(), 1);
  EXPECT_EQ(music.fixture.dialogs().shown[0].text, u"ｻｳﾝﾄﾞ ｻｰﾊﾞｰとの接続が切れました。");
  EXPECT_EQ(music.fixture.dialogs().shown[0].icon, platform::MsgIcon::Warning);
}

// Finds the thumb in the bar's own coordinates, which QTest's mouse calls take. QScrollBar's
// initStyleOption is protected, so the option is filled from public getters; the style works out
// the thumb's place and size from the range, the value and the page step.
QRect thumbRect(const QScrollBar& bar) {
  QStyleOptionSlider option;
  option.initFrom(&bar);
  option.subControls = QStyle::SC_All;
  option.orientation = bar.orientation();
  option.state |= QStyle::State_Horizontal;
  option.minimum = bar.minimum();
  option.maximum = bar.maximum();
  option.sliderPosition = bar.sliderPosition();
  option.sliderValue = bar.value();
  option.singleStep = bar.singleStep();
  option.pageStep = bar.pageStep();
  return bar.style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, &bar);
}

// A track of 20000 ms fits the bar at one unit per millisecond, so the bar's value can be compared
// directly with the transport's start position and, after Play, with its position. The drag works
// on a stopped track without a status having armed the bar.
TEST(PlayerWindow, DraggingTheThumbOfAStoppedTrackSetsWherePlayStarts) {
  PlayingFolder music(kFour);
  music.mci().setLengthFor(music.path(QStringLiteral("b.wav")), 20000);
  music.loadEntry(1);
  QScrollBar& bar = *music.player().hsbWave;
  ASSERT_EQ(bar.maximum(), 20000);
  const QPoint grip = thumbRect(bar).center();
  const QPoint middle(bar.width() / 2, grip.y());
  QTest::mousePress(&bar, Qt::LeftButton, {}, grip);
  QTest::mouseMove(&bar, middle);
  QTest::mouseRelease(&bar, Qt::LeftButton, {}, middle);
  // Where the thumb lands depends on the style's arrows and margins, so only a band around the
  // middle, 10000, is required. The checks after it use the value the bar really reached.
  ASSERT_GT(bar.value(), 5000);
  ASSERT_LT(bar.value(), 15000);
  EXPECT_EQ(music.mci().from(), bar.value());
  EXPECT_EQ(music.player().lblWaveSec->text(), minutesSecondsText(bar.value()) + QStringLiteral("/0:20"));

  music.mci().pressButton(TransportButton::Play);
  EXPECT_EQ(music.mci().position(), bar.value());
}

// The label must lie inside the window and to the right of the bar. The text is measured in the
// label's own font, because its width changes with the fonts installed, and a text wider than the
// label would be cut off.
TEST(PlayerWindow, TheLongestTimeFitsInsideTheWindowBesideTheBar) {
  PlayingFolder music(kFour);
  const PlayerWindow& player = music.player();
  const QLabel& label = *player.lblWaveSec;
  const QString longest = QStringLiteral("99:59/99:59");
  EXPECT_TRUE(player.rect().contains(label.geometry()))
      << label.geometry().right() << " of " << player.width();
  EXPECT_LE(QFontMetrics(label.font()).horizontalAdvance(longest), label.contentsRect().width());
  EXPECT_LT(player.hsbWave->geometry().right(), label.geometry().left());
}

// Pause toggles: the first press ends the status notifications and the second brings them back
// with the playing track. Stop ends them again.
TEST(PlayerWindow, StopAndPauseButtons) {
  PlayingFolder music(kFour);
  music.program().player().PlayTrack();
  music.mci().pressButton(TransportButton::Pause);
  EXPECT_EQ(music.mci().updateInterval(), 0);
  music.mci().pressButton(TransportButton::Pause);
  EXPECT_EQ(music.mci().updateInterval(), 1000);
  music.mci().pressButton(TransportButton::Stop);
  EXPECT_EQ(music.mci().updateInterval(), 0);
  EXPECT_EQ(music.mci().mode(), TransportMode::Stopped);
}

// The settings are read after closing because the windows write them as they unload. A window's
// Show key holds -1 for visible and 0 for hidden. No repeat mode was stored beforehand, so ALL is
// the mode the program started in.
TEST(PlayerWindow, UnloadWritesTheWindowKeysAndPlace) {
  PlayingFolder music(kFour);
  music.fixture.closePlayer();
  EXPECT_TRUE(music.program().ended());
  EXPECT_EQ(music.fixture.setting(QStringLiteral("DirList.Show")), u"-1");
  for (const char16_t* key : {u"DirInput.Show", u"TxtList.Show", u"GrpDsp.Show"}) {
    EXPECT_EQ(music.fixture.setting(QString::fromUtf16(key)), u"0");
  }
  EXPECT_EQ(music.fixture.setting(QStringLiteral("frmWave.Top")), u"0");
  EXPECT_EQ(music.fixture.setting(QStringLiteral("Directry")), music.folder);
  EXPECT_EQ(music.fixture.setting(QStringLiteral("Repeat")), u"ALL");
  EXPECT_FALSE(music.fixture.setting(QStringLiteral("DirList.Width")).isEmpty());
  EXPECT_EQ(music.mci().mode(), TransportMode::NotOpen);
}

// Starting from ONE and changing to SEL tells the stored mode from the current one. A playlist
// still visible at exit writes its mode, as in the test above; one closed from its menu has no
// such step left.
TEST(PlayerWindow, AtExitAHiddenPlaylistEndsWithoutItsUnloadStep) {
  PlayingFolder music(kFour, {QStringLiteral("Repeat=ONE")});
  music.playlist().MN_Repeat_SEL->trigger();
  music.playlist().MN_CLOSE->trigger();  // saves its place and folder only
  music.fixture.closePlayer();
  EXPECT_EQ(music.fixture.setting(QStringLiteral("DirList.Show")), u"0");
  EXPECT_EQ(music.fixture.setting(QStringLiteral("Repeat")), u"ONE");  // the change since is lost
  EXPECT_TRUE(music.program().forms().loaded().isEmpty());
}

// Top and Left are judged separately: the impossible Top falls back to 0 while the usable Left of
// 150 is kept.
TEST(PlayerWindow, StoredPlaceBeyondTheScreenIsIgnored) {
  PlayingFolder music(kFour, {QStringLiteral("frmWave.Top=999999"), QStringLiteral("frmWave.Left=150")});
  EXPECT_EQ(music.player().Top(), 0);
  EXPECT_EQ(music.player().Left(), 150);
}

TEST(PlayerWindow, TextButtonWithoutCompanionOpensAnEmptyWindowAndStaysPlain) {
  PlayingFolder music(kFour);
  TextWindow& text = music.program().form<TextWindow>();
  // Old text makes the clearing visible; a window that was empty from the start would pass without
  // it.
  text.text1->setPlainText(QStringLiteral("old"));
  music.player().CMD_Text->click();
  EXPECT_TRUE(text.isVisible());
  EXPECT_TRUE(text.text1->toPlainText().isEmpty());
  EXPECT_FALSE(PlayerWindow::isBold(music.player().CMD_Text));
  EXPECT_TRUE(music.program().CurrentTextPath.isEmpty());
}

// The text file b.TXT really lies beside the broken b.wav, so a button that went by the current
// entry's path would find it. The button has to go by the open track, and after the failed open
// there is none.
TEST(PlayerWindow, AfterAFailedOpenTheTextButtonActsOnNoTrack) {
  PlayingFolder music({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("b.TXT")});
  music.mci().setOpenError(music.path(QStringLiteral("b.wav")), platform::transport_error::kNotPlayable);
  music.loadEntry(1);
  ASSERT_EQ(music.mci().mode(), TransportMode::NotOpen);
  EXPECT_EQ(music.mci().fileName(), QString());

  music.player().CMD_Text->click();
  EXPECT_FALSE(PlayerWindow::isBold(music.player().CMD_Text));
  EXPECT_EQ(music.program().CurrentTextPath, QString());
  EXPECT_FALSE(music.program().form<TextWindow>().isVisible());
}

// Bold is set by hand first, so the last check shows that hiding and showing the playlist leaves
// it bold.
TEST(PlayerWindow, DirListButtonTogglesThePlaylist) {
  PlayingFolder music(kFour);
  PlayerWindow::setBold(music.player().CMD_DIRLIST, true);
  music.player().CMD_DIRLIST->click();
  EXPECT_FALSE(music.playlist().isVisible());
  music.player().CMD_DIRLIST->click();
  EXPECT_TRUE(music.playlist().isVisible());
  EXPECT_TRUE(PlayerWindow::isBold(music.player().CMD_DIRLIST));
}

}  // namespace
}  // namespace sonelka
