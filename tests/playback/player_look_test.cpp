/*
 * Checks what the player window really paints. Colours are read from pixels of grabbed images,
 * repaints are counted by event filters on the widgets, and the time label is compared image by
 * image with a plain QLabel. ShownPlayer shows the window and lets its first paints pass, so that
 * what is counted later comes from the test's own change. Painting happens in the event loop, so a
 * test notes the count, sets the text and then pumps until the count has grown.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QScreen>

#include "playback/player_test_support.h"
#include "support/pump.h"

namespace sonelka {
namespace {

using namespace Qt::StringLiterals;
using testing::PlayingFolder;
using testing::pumpUntil;

const QRgb kNavy = qRgb(0x00, 0x00, 0x80);
const QRgb kTimeText = qRgb(0xFF, 0xFF, 0x80);

// Counts the events of one kind a widget gets.
class EventCount : public QObject {
 public:
  // painted: where the last paint event asked to paint, when given.
  EventCount(QObject& watched, QEvent::Type type, QRect* painted = nullptr) : type_(type), painted_(painted) {
    watched.installEventFilter(this);
  }
  // Always returns false, so the widget still gets the event and paints as it would unwatched.
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() != type_) return false;
    ++count;
    // The cast holds for paint events only, so a rectangle may be passed only together with
    // QEvent::Paint.
    if (painted_ != nullptr) *painted_ = static_cast<QPaintEvent*>(event)->rect();
    return false;
  }
  int count = 0;

 private:
  QEvent::Type type_;
  QRect* painted_;
};

// The members are built before the constructor body shows the window, so the label's first paint
// is already counted.
struct ShownPlayer {
  ShownPlayer() {
    player().show();
    EXPECT_TRUE(pumpUntil([&] { return labelPaints.count > 0; }));
    // The condition is never true, so this simply runs the event loop for the full 50 ms.
    pumpUntil([] { return false; }, 50);  // the window's first paints settle
  }
  PlayerWindow& player() { return music.player(); }
  // One fixed pixel format, so that images compare equal by their colours alone.
  QImage look() { return player().grab().toImage().convertToFormat(QImage::Format_RGB32); }

  PlayingFolder music{{QStringLiteral("a.wav")}};
  // Declared after music, whose label it watches: it is built once the label exists and destroyed
  // before it.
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
  // The edges of glyphs are blended with the background, so one pixel of the pure colour anywhere
  // on the middle row is enough.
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
  const int labelPaints = shown.labelPaints.count;
  shown.player().showTimeText(QStringLiteral("0:01/0:20"));
  ASSERT_TRUE(pumpUntil([&] { return shown.labelPaints.count > labelPaints; }));
  // Leaves time for a paint of the window or a layout that would come later than the label's own
  // paint.
  pumpUntil([] { return false; }, 50);
  EXPECT_EQ(windowPaints.count, 0) << "the window was painted under the label";
  EXPECT_EQ(layouts.count, 0);

  // Only the seconds change: the minutes are not painted again.
  QRect painted;
  EventCount labelPaintRect(*shown.player().lblWaveSec, QEvent::Paint, &painted);
  shown.player().showTimeText(QStringLiteral("0:02/0:20"));
  ASSERT_TRUE(pumpUntil([&] { return labelPaintRect.count > 0; }));
  // The right side is where the time's text begins: the label's right edge less the width of the
  // text. A repaint of the whole time would start there or further left.
  EXPECT_GT(painted.left(),
            shown.player().lblWaveSec->contentsRect().right() -
                QFontMetrics(shown.player().lblWaveSec->font()).horizontalAdvance(u"0:01/0:20"_s));
}

// The time label draws from glyphs it looked up once; what it shows must be what a plain
// label of the same font and colours shows, also after a change repainted part of it.
TEST(PlayerLook, TheTimeLooksAsAPlainLabelWouldShowIt) {
  ShownPlayer shown;
  const platform::TimeLabel& time = *shown.player().lblWaveSec;
  QLabel plain;
  plain.setFont(time.font());
  plain.setPalette(time.palette());
  plain.setAutoFillBackground(true);
  plain.setAlignment(time.alignment());
  plain.setFixedSize(time.size());
  const auto looks = [](QWidget& label) {
    return label.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  QScreen* screen = shown.player().screen();
  const QRect box = time.geometry();
  // Reads what the repaints left on the screen. A grab() of the label draws it whole and afresh,
  // so it could not show a remnant of the text before.
  const auto onScreen = [&] {
    return screen->grabWindow(shown.player().winId(), box.x(), box.y(), box.width(), box.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  };
  // Each text follows on the one before: one digit changes, then two at 0:09 to 0:10, then the
  // length grows and shrinks, and the last ones have no digits or no text at all.
  for (const QString& text : {u"0:0/4:07"_s, u"0:09/4:07"_s, u"0:10/4:07"_s, u"1:11/4:07"_s, u"12:34/56:07"_s,
                              u"99:59/99:59"_s, u"0:0/0:0"_s, u"--:--"_s, u"停止"_s, QString()}) {
    SCOPED_TRACE(text.toStdString());
    shown.player().showTimeText(text);
    plain.setText(text);
    EXPECT_EQ(looks(*shown.player().lblWaveSec), looks(plain));
    // Taken after the grab above, which sends the label a paint event of its own that must not
    // pass for the one on the screen.
    const int paints = shown.labelPaints.count;
    pumpUntil([&] { return shown.labelPaints.count > paints; }, 1000);
    EXPECT_EQ(onScreen(), looks(plain)) << "after the repaint of the change alone";
  }
}

}  // namespace
}  // namespace sonelka
