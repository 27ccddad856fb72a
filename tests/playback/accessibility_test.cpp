// What a screen reader and the keyboard find in the player and the playlist.

#include <gtest/gtest.h>

#include <QAccessible>
#include <QApplication>
#include <QFocusFrame>
#include <QPushButton>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include "playback/player.h"
#include "playback/player_test_support.h"

namespace sonelka {
namespace {

using testing::PlayingFolder;

// One accessible object as plain values, copied out during the walk so that the checks afterwards
// need no interface pointer.
struct Control {
  QString objectName;
  QAccessible::Role role;
  QString name;
};

// Every control below root in the accessibility tree: buttons, bars, labels and lists.
void collectControls(QAccessibleInterface* node, QList<Control>& found) {
  // Nodes of other roles are still walked through, they are just not recorded.
  static const QList<QAccessible::Role> kControlRoles = {QAccessible::Button, QAccessible::ScrollBar,
                                                         QAccessible::StaticText, QAccessible::List};
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    if (child == nullptr) continue;
    if (kControlRoles.contains(child->role())) {
      found.append({child->object()->objectName(), child->role(), child->text(QAccessible::Name)});
    }
    // Descends whether or not the child itself was recorded, so a control nested inside another
    // one is found too.
    collectControls(child, found);
  }
}

// An unnamed control fails the test without stopping it, so one run reports every one of them by
// object name.
QStringList namesOf(QWidget& window) {
  QList<Control> controls;
  collectControls(QAccessible::queryAccessibleInterface(&window), controls);
  QStringList names;
  for (const Control& control : controls) {
    EXPECT_FALSE(control.name.isEmpty()) << control.objectName.toStdString() << " has no name";
    names << control.name;
  }
  return names;
}

TEST(Accessibility, EveryControlOfThePlayerHasAName) {
  PlayingFolder music({QStringLiteral("a.wav")});
  const QStringList names = namesOf(music.player());
  // The last name holds the time itself, 0:0 of a one-minute track, so a screen reader hears the
  // place along with what the label is for.
  for (const char16_t* expected : {u"Dir List", u"Text", u"Graphic", u"前へ", u"次へ", u"再生", u"一時停止",
                                   u"停止", u"再生位置", u"再生時間 0:0/1:00"}) {
    EXPECT_TRUE(names.contains(QString::fromUtf16(expected))) << QString::fromUtf16(expected).toStdString();
  }
  // Qt offers the tooltip as the description when none is set. With a tooltip equal to the name, a
  // button without its own description would be read out twice, hence the second check.
  for (QToolButton* button : music.player().mciWave->findChildren<QToolButton*>()) {
    EXPECT_EQ(button->toolTip(), button->accessibleName());
    EXPECT_NE(QAccessible::queryAccessibleInterface(button)->text(QAccessible::Description),
              button->accessibleName());
  }
}

// Tab walks the player as it reads, left to right and top to bottom, and the position
// bar, which the style draws no focus for, shows when it has it.
TEST(Accessibility, TabWalksThePlayerInReadingOrderAndShowsTheFocus) {
  PlayingFolder music({QStringLiteral("a.wav")});
  PlayerWindow& player = music.player();
  player.show();
  // Key clicks go to the application's focus widget, which exists only while one of its windows is
  // active.
  QApplication::setActiveWindow(&player);
  player.CMD_DIRLIST->setFocus(Qt::TabFocusReason);
  QStringList order{QApplication::focusWidget()->objectName()};
  bool ringWithTheBar = false;
  // The bound ends a Tab chain that never gets back to its start; the comparison of the order then
  // fails instead of the test hanging.
  for (int i = 0; i < 20; ++i) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    if (QApplication::focusWidget() == player.CMD_DIRLIST) break;
    order << QApplication::focusWidget()->objectName();
    // Looked up afresh on each step, since the frame need not exist before the bar first has the
    // focus. On every other control it must be absent or hidden.
    auto* ring = player.findChild<QFocusFrame*>();
    if (QApplication::focusWidget() == player.hsbWave)
      ringWithTheBar = ring != nullptr && ring->isVisible();
    else
      EXPECT_TRUE(ring == nullptr || !ring->isVisible()) << order.last().toStdString();
  }
  QStringList expected{QStringLiteral("CMD_DIRLIST"), QStringLiteral("CMD_Text"),
                       QStringLiteral("CMD_Graphic"), QStringLiteral("hsbWave")};
  // Tab passes over disabled buttons, so only the enabled ones are expected. They come in child
  // order, which the Tab order has to match.
  for (QToolButton* button : player.mciWave->findChildren<QToolButton*>()) {
    if (button->isEnabled()) expected << button->objectName();
  }
  EXPECT_EQ(order, expected);
  EXPECT_TRUE(ringWithTheBar);
}

// A track of 4:07 spans the bar's 32767 units: a screen reader reads and sets its place
// in whole seconds all the same.
TEST(Accessibility, ThePositionBarReadsAndSetsWholeSecondsOfALongTrack) {
  PlayingFolder music({QStringLiteral("a.wav"), QStringLiteral("b.wav")});
  music.mci().setLengthFor(music.path(QStringLiteral("b.wav")), 247000);
  music.loadEntry(1);
  music.program().player().PlayTrack();
  // The scripted position reaches the window only by a status notification, so it is set first and
  // then reported.
  music.mci().setPosition(183500);
  music.mci().fireStatus();
  QAccessibleValueInterface* value =
      QAccessible::queryAccessibleInterface(music.player().hsbWave)->valueInterface();
  ASSERT_NE(value, nullptr);
  // 183500 ms reads as 183: the half second is dropped, not rounded up.
  EXPECT_EQ(value->currentValue().toDouble(), 183);
  EXPECT_EQ(value->minimumValue().toDouble(), 0);
  EXPECT_EQ(value->maximumValue().toDouble(), 247);

  value->setCurrentValue(60.0);
  // One unit of the bar is about 7.5 ms here (247000 / 32767), so the start may lie a few
  // milliseconds past 60000. Only the whole second is compared, and a start just before it would
  // fail.
  EXPECT_EQ(music.mci().from() / 1000, 60);
  EXPECT_EQ(music.player().lblWaveSec->text(), u"1:00/4:07");
  EXPECT_EQ(value->currentValue().toDouble(), 60);
}

TEST(Accessibility, ThePlaylistNamesItsList) {
  PlayingFolder music({QStringLiteral("a.wav")});
  music.playlist().show();
  // Collecting the names also checks that no other control of the playlist is without one.
  EXPECT_TRUE(namesOf(music.playlist()).contains(u"ファイル一覧"));
}

}  // namespace
}  // namespace sonelka
