/*
 * Checks what the player window paints by reading pixels from a grabbed image, and what it
 * repaints by counting events. ShownPlayer shows the window and waits until its first paints are
 * over, so both tests start from a settled state. An EventCount sits as a filter on one widget,
 * and a test reads its count after a change.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPushButton>

#include "playback/player_test_support.h"
#include "support/pump.h"

namespace sonelka {
namespace {

using testing::PlayingFolder;
using testing::pumpUntil;

const QRgb kNavy = qRgb(0x00, 0x00, 0x80);
const QRgb kTimeText = qRgb(0xFF, 0xFF, 0x80);

// Counts the events of one kind a widget gets.
class EventCount : public QObject {
 public:
  EventCount(QObject& watched, QEvent::Type type) : type_(type) { watched.installEventFilter(this); }
  // Returning false lets the event go on to the widget, so counting does not change how it paints.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == type_) ++count;
    return false;
  }
  int count = 0;

 private:
  QEvent::Type type_;
};

struct ShownPlayer {
  ShownPlayer() {
    player().show();
    EXPECT_TRUE(pumpUntil([&] { return labelPaints.count > 0; }));
    pumpUntil([] { return false; }, 50);  // the window's first paints settle
  }
  PlayerWindow& player() { return music.player(); }
  QImage look() { return player().grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Declared before labelPaints, whose initializer already needs the player.
  PlayingFolder music{{QStringLiteral("a.wav")}};
  EventCount labelPaints{*music.player().lblWaveSec, QEvent::Paint};
};

TEST(PlayerLook, TheWindowTheTimeAndTheButtonsShowTheirDesignedColours) {
  ShownPlayer shown;
  shown.player().showTimeText(QStringLiteral("12:34/56:07"));
  const QImage look = shown.look();
  const QLabel& label = *shown.player().lblWaveSec;
  const QRect bar = shown.player().hsbWave->geometry();
  const QRect button = shown.player().CMD_Text->geometry();

  EXPECT_EQ(look.pixel(button.right() + 2, bar.top()), kNavy) << "between the buttons and the bar";
  EXPECT_EQ(look.pixel(label.geometry().left() + 1, label.geometry().center().y()), kNavy);
  bool timeInItsColour = false;
  // right() is the last column inside the label, hence <=. One pixel of the exact colour is
  // enough, since smoothed glyph edges blend with the background.
  for (int x = label.geometry().left(); x <= label.geometry().right(); ++x)
    timeInItsColour = timeInItsColour || look.pixel(x, label.geometry().center().y()) == kTimeText;
  EXPECT_TRUE(timeInItsColour) << "no pixel of the time in #FFFF80";
  // The style shades the face a little from the button colour; grey either way.
  const QColor face = look.pixelColor(button.left() + 4, button.center().y());
  EXPECT_EQ(face.red(), face.blue());
  EXPECT_NEAR(face.red(), 0xE0, 0x10);
}

TEST(PlayerLook, ANewTimeRepaintsTheTimeLabelAloneWithoutALayout) {
  ShownPlayer shown;
  EventCount windowPaints(shown.player(), QEvent::Paint);
  EventCount layouts(shown.player(), QEvent::LayoutRequest);
  // The label was painted before, so only a paint beyond this count answers the new text.
  const int labelPaints = shown.labelPaints.count;
  shown.player().showTimeText(QStringLiteral("0:01/0:20"));
  ASSERT_TRUE(pumpUntil([&] { return shown.labelPaints.count > labelPaints; }));
  // Gives a late window paint or layout request time to arrive; without the wait a count of 0
  // would prove little.
  pumpUntil([] { return false; }, 50);
  EXPECT_EQ(windowPaints.count, 0) << "the window was painted under the label";
  EXPECT_EQ(layouts.count, 0);
}

}  // namespace
}  // namespace sonelka
