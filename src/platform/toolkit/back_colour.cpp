/*
 * Colours reach a window and a control by different ways. A window gets an event filter that fills
 * the area to be repainted just before its own paint handler runs; a control gets a changed
 * palette. The filter is a child of the window, so Qt deletes the two together.
 */
#include "platform/toolkit/back_colour.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPalette>
#include <QWidget>

namespace sonelka::platform {

namespace {

// Fills what is to be painted of the window before the window's own paint.
class BackFill : public QObject {
 public:
  BackFill(QWidget& window, const QColor& back) : QObject(&window), back_(back) {}

  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint)
      QPainter(static_cast<QWidget*>(watched)).fillRect(static_cast<QPaintEvent*>(event)->rect(), back_);
    // False lets the paint event go on to the window, which then draws its content over the fill.
    return false;
  }

 private:
  QColor back_;
};

}  // namespace

void setBackColour(QWidget& window, const QColor& back) {
  window.setAttribute(Qt::WA_OpaquePaintEvent);  // the fill covers all of it
  window.installEventFilter(new BackFill(window, back));
}

void setColours(QWidget& control, const QColor& back, const QColor& fore) {
  QPalette palette = control.palette();
  QColor placeholder = fore;
  // 128 of 255 draws the placeholder at about half strength over back.
  placeholder.setAlpha(128);
  for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
    for (const QPalette::ColorRole role : {QPalette::Window, QPalette::Base, QPalette::Button})
      palette.setColor(group, role, back);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
      palette.setColor(group, role, fore);
    palette.setColor(group, QPalette::PlaceholderText, placeholder);
  }
  control.setPalette(palette);
}

}  // namespace sonelka::platform
