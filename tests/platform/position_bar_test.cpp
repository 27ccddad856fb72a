#include "platform/toolkit/position_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QScreen>
#include <QWidget>

#include "support/pump.h"

namespace sonelka::platform {
namespace {

using sonelka::testing::pumpUntil;

// Counts the bar's paints and keeps the region of the last one.
class PaintWatch : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      region = static_cast<QPaintEvent*>(event)->region();
    }
    return false;
  }
  int paints = 0;
  QRegion region;
};

struct ShownBar {
  ShownBar() {
    window.resize(320, 40);
    bar.setMaximum(100);
    bar.setGeometry(10, 10, 266, 17);
    window.show();
    bar.installEventFilter(&watch);
    EXPECT_TRUE(pumpUntil([&] { return watch.paints > 0; }));
  }
  // The bar as the window shows it now, and as a full paint of the bar draws it.
  QImage shown() {
    return window.screen()
        ->grabWindow(window.winId(), bar.x(), bar.y(), bar.width(), bar.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage drawnWhole() { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  QWidget window;
  PositionBar bar{Qt::Horizontal, &window};
  PaintWatch watch;
};

TEST(PositionBar, AValueChangeRepaintsTheHandlesPlacesAndLeavesNothingStale) {
  ShownBar shown;
  for (const int value : {5, 10, 55, 100, 0, 1}) {
    SCOPED_TRACE(value);
    const int paints = shown.watch.paints;
    shown.bar.setValue(value);
    ASSERT_TRUE(pumpUntil([&] { return shown.watch.paints > paints; }));
    qsizetype area = 0;
    for (const QRect& part : shown.watch.region) area += qsizetype(part.width()) * part.height();
    EXPECT_LT(area * 2, qsizetype(shown.bar.width()) * shown.bar.height()) << "the whole bar was repainted";
    const QImage now = shown.shown();
    const QImage whole = shown.drawnWhole();
    ASSERT_EQ(now.size(), whole.size());
    EXPECT_TRUE(now == whole);
  }
}

TEST(PositionBar, AChangeOfRangeRepaintsTheWholeBar) {
  ShownBar shown;
  shown.bar.setValue(50);
  const int paints = shown.watch.paints;
  shown.bar.setMaximum(200);
  ASSERT_TRUE(pumpUntil([&] { return shown.watch.paints > paints; }));
  EXPECT_EQ(shown.watch.region.boundingRect(), shown.bar.rect());
  EXPECT_TRUE(shown.shown() == shown.drawnWhole());
}

}  // namespace
}  // namespace sonelka::platform
