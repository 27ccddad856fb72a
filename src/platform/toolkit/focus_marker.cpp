/*
 * Watches a control's focus events and puts a QFocusFrame around it at FocusIn, taking it off
 * again at FocusOut. The marker is a child of the control and needs no other owner.
 */
#include "platform/toolkit/focus_marker.h"

#include <QEvent>
#include <QFocusFrame>
#include <QWidget>

namespace sonelka::platform {

namespace {

class FocusMarker : public QObject {
 public:
  explicit FocusMarker(QWidget* control) : QObject(control), ring_(new QFocusFrame(control)) {
    QPalette colours = ring_->palette();
    // The highlight colour is copied once; a later palette change of the control does not reach
    // the ring.
    colours.setColor(QPalette::WindowText, control->palette().color(QPalette::Highlight));
    ring_->setPalette(colours);
    ring_->hide();
    control->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    auto* control = static_cast<QWidget*>(watched);
    if (event->type() == QEvent::FocusIn) ring_->setWidget(control);
    if (event->type() == QEvent::FocusOut) {
      ring_->setWidget(nullptr);
      ring_->hide();
    }
    return false;
  }

 private:
  QFocusFrame* ring_;
};

}  // namespace

void markKeyboardFocus(QWidget* control) { new FocusMarker(control); }

}  // namespace sonelka::platform
