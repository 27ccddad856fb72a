#include "platform/toolkit/position_bar.h"

#include <QPlainTextEdit>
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
  constexpr int kEdge = 4;
  const auto around = [this](const QRect& handle) {
    return orientation() == Qt::Horizontal
               ? QRect(handle.left() - kEdge, 0, handle.width() + 2 * kEdge, height())
               : QRect(0, handle.top() - kEdge, width(), handle.height() + 2 * kEdge);
  };
  update(QRegion(around(paintedHandle_)) + QRegion(around(handleRect())));
}

void PositionBar::paintEvent(QPaintEvent* event) {
  QScrollBar::paintEvent(event);
  paintedHandle_ = handleRect();
}

void givePositionBar(QPlainTextEdit& box) {
  auto* bar = new PositionBar(Qt::Vertical);
  box.setVerticalScrollBar(bar);
  // The box pages by its own lines; it connected that to the bar it made.
  QObject::connect(bar, SIGNAL(actionTriggered(int)), &box, SLOT(_q_verticalScrollbarActionTriggered(int)));
}

}  // namespace sonelka::platform
