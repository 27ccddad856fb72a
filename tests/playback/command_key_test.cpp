/*
 * Checks the Ctrl+A command, which selects every playlist entry and on the next press gives back
 * the selection from before. What it remembers lies in the program's SavedSelectionNames and
 * SavedSelectionFlags between the two presses, so the order of presses matters in each test. Some
 * tests send real key clicks to show which widgets pass the key on, others call HandleCommandKey
 * directly, and isCommandKey is tried alone on keys and modifiers. Each test builds its own
 * PlayingFolder and compares the selection flags as a whole list.
 */
#include "playback/command_key.h"

#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include "playback/player_test_support.h"
#include "playlist/playlist.h"

namespace sonelka {
namespace {

using testing::PlayingFolder;

// One flag per row in list order, so a comparison also fails when the number of entries differs.
QList<bool> selection(platform::ListBox& list) {
  QList<bool> flags;
  for (int i = 0; i < list.count(); ++i) flags << list.selected(i);
  return flags;
}

TEST(CommandKey, FirstPressSelectsAllAndSecondGivesTheSelectionBack) {
  PlayingFolder music({QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")});
  music.selectOnly({1});
  QTest::keyClick(&music.player(), Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selection(music.names()), (QList<bool>{true, true, true}));
  // The second press goes to the playlist's list and the first went to the player: both windows
  // work on the same remembered selection.
  QTest::keyClick(music.playlist().LST_DspFileName, Qt::Key_A, Qt::ControlModifier);
  EXPECT_EQ(selection(music.names()), (QList<bool>{false, true, false}));
  // Nothing may stay remembered once the selection is back, so that the next press starts anew.
  EXPECT_TRUE(music.program().SavedSelectionNames.isEmpty());
}

TEST(CommandKey, ReachesThePlayerFromItsBarAndButtonsButNotFromTheTransport) {
  PlayingFolder music({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
  PlayerWindow& player = music.player();
  struct Row {
    const char* name;
    QWidget* control;
    bool command;
  };
  const Row rows[] = {
      {"hsbWave", player.hsbWave, true},
      {"CMD_DIRLIST", player.CMD_DIRLIST, true},
      {"CMD_Text", player.CMD_Text, true},
      {"CMD_Graphic", player.CMD_Graphic, true},
      {"Play button", player.mciWave->findChild<QWidget*>(QStringLiteral("Play")), false},
      {"Stop button", player.mciWave->findChild<QWidget*>(QStringLiteral("Stop")), false},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    ASSERT_NE(row.control, nullptr);
    // Entry 1 is selected beforehand, so entry 0 alone tells whether the command ran: {true, true}
    // if it did, {false, true} if not.
    music.selectOnly({1});
    QTest::keyClick(row.control, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(selection(music.names()), (QList<bool>{row.command, true}));
    // A row whose press selected all leaves its old selection remembered; cleared here so that
    // each row starts with none.
    music.program().SavedSelectionNames.clear();
    music.program().SavedSelectionFlags.clear();
  }
}

TEST(CommandKey, EachPressRaisesOneClickWhateverTheNumberOfFlagsItChanges) {
  PlayingFolder music(
      {QStringLiteral("a.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav"), QStringLiteral("d.wav")});
  music.selectOnly({2});
  // Attached after selectOnly, so that only the clicks of the two presses are counted. Each press
  // changes three flags, those of entries 0, 1 and 3, but must raise a single click.
  QSignalSpy clicks(music.playlist().LST_DspFileName, &platform::ListBox::Click);
  HandleCommandKey(music.program());
  EXPECT_EQ(clicks.count(), 1);
  HandleCommandKey(music.program());
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_EQ(selection(music.names()), (QList<bool>{false, false, true, false}));
}

TEST(CommandKey, TheSelectionComesBackByExactNameAfterTheListChanged) {
  PlayingFolder music({QStringLiteral("a.wav"), QStringLiteral("B.wav"), QStringLiteral("c.wav")});
  music.selectOnly({1, 2});
  HandleCommandKey(music.program());
  // Entries come and go between the presses; a remembered name finds its entry wherever it is.
  QList<platform::ListText> names, paths;
  // a.wav is gone, B.wav has moved from row 1 to row 0, and b.wav is new and differs from it only
  // in case.
  for (const QString& name : {QStringLiteral("B.wav"), QStringLiteral("b.wav"), QStringLiteral("c.wav")}) {
    names << platform::ListText{{}, name};
    paths << platform::ListText{music.folder + u'/', name};
  }
  Playlist& playlist = Playlist::of(music.program());
  playlist.setEntries(names, paths);
  // With every entry selected, the next press gives the selection back instead of selecting all.
  playlist.setSelectedFlags({true, true, true});
  // Guards the expectation below, which rests on the list keeping the order given.
  ASSERT_EQ(music.names().text(0), u"B.wav");
  HandleCommandKey(music.program());
  // b.wav stays unselected: a remembered name matches its exact spelling only, not a case variant.
  EXPECT_EQ(selection(music.names()), (QList<bool>{true, false, true}));
}

TEST(CommandKey, AllSelectedByHandClearsEverything) {
  PlayingFolder music({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
  // No press came before, so there is no selection to give back and the press clears all.
  music.selectOnly({0, 1});
  HandleCommandKey(music.program());
  EXPECT_EQ(selection(music.names()), (QList<bool>{false, false}));
}

TEST(CommandKey, OneUnselectedEntryIsSelectedThenCleared) {
  // With a single entry the remembered selection is an empty one, and giving it back must still
  // deselect the entry.
  PlayingFolder music({QStringLiteral("a.wav")});
  music.selectOnly({});
  HandleCommandKey(music.program());
  EXPECT_EQ(selection(music.names()), QList<bool>{true});
  HandleCommandKey(music.program());
  EXPECT_EQ(selection(music.names()), QList<bool>{false});
}

TEST(CommandKey, OnlyExactlyCtrlAIsTheCommand) {
  struct Row {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool command;
  };
  // An added Shift makes it another key, while the keypad flag makes no difference.
  const Row rows[] = {
      {"ctrl a", Qt::Key_A, Qt::ControlModifier, true},
      {"ctrl shift a", Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier, false},
      {"alt a", Qt::Key_A, Qt::AltModifier, false},
      {"a", Qt::Key_A, Qt::NoModifier, false},
      {"ctrl b", Qt::Key_B, Qt::ControlModifier, false},
      {"ctrl a on the keypad", Qt::Key_A, Qt::ControlModifier | Qt::KeypadModifier, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(isCommandKey(row.key, row.modifiers), row.command);
  }
}

TEST(CommandKey, EmptyPlaylistRemembersNothing) {
  PlayingFolder music({});
  HandleCommandKey(music.program());
  EXPECT_TRUE(music.program().SavedSelectionNames.isEmpty());
}

}  // namespace
}  // namespace sonelka
