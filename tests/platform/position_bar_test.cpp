#include "platform/toolkit/position_bar.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QPaintEvent>
#include <QPlainTextEdit>
#include <QScreen>
#include <QTextBlock>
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

// Shows the window that holds the bar and watches the bar's paints.
struct ShownBar {
  ShownBar(QWidget& shownWindow, QScrollBar& shownBar) : window(shownWindow), bar(shownBar) {
    window.show();
    bar.installEventFilter(&watch);
    EXPECT_TRUE(pumpUntil([&] { return watch.paints > 0; }));
  }
  // The bar as the window shows it now, and as a full paint of the bar draws it.
  QImage shown() {
    const QPoint at = bar.mapTo(&window, QPoint());
    return window.screen()
        ->grabWindow(window.winId(), at.x(), at.y(), bar.width(), bar.height())
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
  }
  QImage drawnWhole() { return bar.grab().toImage().convertToFormat(QImage::Format_RGB32); }

  // Each value repaints the handle's places, not the whole bar, and the window then
  // shows what a whole repaint of the bar draws.
  void expectOnlyTheHandleRepaints(std::initializer_list<int> values) {
    for (const int value : values) {
      SCOPED_TRACE(value);
      const int paints = watch.paints;
      bar.setValue(value);
      ASSERT_TRUE(pumpUntil([&] { return watch.paints > paints; }));
      qsizetype area = 0;
      for (const QRect& part : watch.region) area += qsizetype(part.width()) * part.height();
      EXPECT_LT(area * 2, qsizetype(bar.width()) * bar.height()) << "the whole bar was repainted";
      const QImage now = shown();
      const QImage whole = drawnWhole();
      ASSERT_EQ(now.size(), whole.size());
      EXPECT_TRUE(now == whole);
    }
  }

  QWidget& window;
  QScrollBar& bar;
  PaintWatch watch;
};

struct WindowWithBar {
  WindowWithBar() {
    window.resize(320, 40);
    bar.setMaximum(100);
    bar.setGeometry(10, 10, 266, 17);
  }
  QWidget window;
  PositionBar bar{Qt::Horizontal, &window};
};

TEST(PositionBar, AValueChangeRepaintsTheHandlesPlacesAndLeavesNothingStale) {
  WindowWithBar placed;
  ShownBar shown(placed.window, placed.bar);
  shown.expectOnlyTheHandleRepaints({5, 10, 55, 100, 0, 1});
}

TEST(PositionBar, AChangeOfRangeRepaintsTheWholeBar) {
  WindowWithBar placed;
  ShownBar shown(placed.window, placed.bar);
  shown.bar.setValue(50);
  const int paints = shown.watch.paints;
  shown.bar.setMaximum(200);
  ASSERT_TRUE(pumpUntil([&] { return shown.watch.paints > paints; }));
  EXPECT_EQ(shown.watch.region.boundingRect(), shown.bar.rect());
  EXPECT_TRUE(shown.shown() == shown.drawnWhole());
}

// A text box of 200 lines given a PositionBar, and one as Qt makes it.
struct TextBoxes {
  TextBoxes() {
    QString text;
    for (int n = 0; n < 200; ++n) text += QStringLiteral("line %1\n").arg(n);
    for (QPlainTextEdit* box : {&given, &stock}) {
      box->setLineWrapMode(QPlainTextEdit::NoWrap);
      box->setPlainText(text);
      box->resize(300, 200);
    }
    givePositionBar(given);
  }
  QPlainTextEdit given;
  QPlainTextEdit stock;
};

TEST(PositionBar, ATextBoxsBarRepaintsTheHandlesPlacesAsTheBoxScrolls) {
  TextBoxes boxes;
  ShownBar shown(boxes.given, *boxes.given.verticalScrollBar());
  shown.expectOnlyTheHandleRepaints({5, 6, 90, 188, 0, 1});
  EXPECT_EQ(boxes.given.cursorForPosition(QPoint(1, 1)).blockNumber(), 1);  // the text scrolled too
}

TEST(PositionBar, ATextBoxWithTheBarPagesAsItDidWithItsOwn) {
  for (const QAbstractSlider::SliderAction action :
       {QAbstractSlider::SliderPageStepAdd, QAbstractSlider::SliderPageStepSub}) {
    SCOPED_TRACE(action);
    TextBoxes boxes;
    for (QPlainTextEdit* box : {&boxes.given, &boxes.stock}) {
      box->show();
      box->verticalScrollBar()->setValue(50);
      box->verticalScrollBar()->triggerAction(action);
    }
    EXPECT_EQ(boxes.given.verticalScrollBar()->value(), boxes.stock.verticalScrollBar()->value());
    EXPECT_EQ(boxes.given.textCursor().position(), boxes.stock.textCursor().position());
  }
}

}  // namespace
}  // namespace sonelka::platform
