#include "platform/toolkit/position_bar.h"

#include <QRegion>
#include <QStyle>
#include <QStyleOptionSlider>

namespace sonelka::platform {

QRect PositionBar::handleRect() const {
  QStyleOptionSlider option;
  initStyleOption(&option);
  return style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this);
}

void PositionBar::sliderChange(SliderChange change) {
  if (change != SliderValueChange || paintedHandle_.isNull()) {
    QScrollBar::sliderChange(change);
    return;
  }
  // A pressed arrow or page area shows its own state; the whole bar repaints then.
  if (isSliderDown() || repeatAction() != SliderNoAction) {
    QScrollBar::sliderChange(change);
    return;
  }
  // Styles draw the handle's edge and shadow a little outside the rectangle they report.
  const auto around = [this](const QRect& handle) {
    return QRect(handle.left() - 4, 0, handle.width() + 8, height());
  };
  update(QRegion(around(paintedHandle_)) + QRegion(around(handleRect())));
}

void PositionBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  paintedHandle_ = handleRect();
}

}  // namespace sonelka::platform
