#pragma once
// A scroll bar that shows a playing position: when only its value changes (once a
// second while a track plays) it repaints where the handle was and where it is, not the
// whole bar. The groove looks the same everywhere, so nothing else changes. A whole
// repaint of the bar also drew its outline as one span a pixel, enough for the raster
// engine to hand the fill to Qt's pool threads each time.

#include <QScrollBar>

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

}  // namespace sonelka::platform
