#pragma once
// A scroll bar whose value moves on its own while nothing else about it changes: the
// playing position once a second, or a text box kept on the line being sung. A value
// change repaints where the handle was and where it is, not the whole bar; the groove
// looks the same everywhere, so nothing else changes. A whole repaint of the bar also
// drew its outline as one span a pixel, enough for the raster engine to hand the fill to
// Qt's pool threads each time.

#include <QScrollBar>

class QPlainTextEdit;

namespace sonelka::platform {

class PositionBar : public QScrollBar {
 public:
  using QScrollBar::QScrollBar;

 protected:
  void sliderChange(SliderChange change) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  QRect handleRect() const;

  QRect paintedHandle_;  // where the last paint drew the handle; null before one
};

// Gives the box a vertical PositionBar in place of its own, scrolling as the old one did.
// Before anything connects to the box's vertical bar.
void givePositionBar(QPlainTextEdit& box);

}  // namespace sonelka::platform
