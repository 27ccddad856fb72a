#include "platform/toolkit/form.h"

#include <QCloseEvent>

#include "platform/toolkit/form_registry.h"
#include "platform/toolkit/screen_metrics.h"

namespace sonelka::platform {

Form::Form(FormRegistry& registry, const QString& name, Qt::WindowFlags flags)
    : QWidget(nullptr, flags), registry_(registry), name_(name) {
  setObjectName(name);
}

Form::~Form() { registry_.forget(this); }

void Form::runLoad() { Form_Load(); }

bool Form::unload() {
  if (unloading_) return false;
  unloading_ = true;
  bool cancel = false;
  Form_Unload(cancel);
  unloading_ = false;
  if (cancel) {
    hide();
    return false;
  }
  registry_.dropLater(this);
  return true;
}

void Form::closeEvent(QCloseEvent* event) {
  // The window stays a QWidget either way; unload() decides whether it stays loaded.
  event->ignore();
  if (registry_.ending()) return;
  unload();
}

void Form::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  Form_Resize();
}

void Form::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && isVisible()) {
    Form_Activate();
  }
}

double Form::Top() const { return pos().y() * primaryScreenMetrics().twipsPerPixelY; }
double Form::Left() const { return pos().x() * primaryScreenMetrics().twipsPerPixelX; }
double Form::Width() const { return width() * primaryScreenMetrics().twipsPerPixelX; }
double Form::Height() const { return height() * primaryScreenMetrics().twipsPerPixelY; }

void Form::setTop(double twips) { move(pos().x(), twipsToPixelsY(twips)); }
void Form::setLeft(double twips) { move(twipsToPixelsX(twips), pos().y()); }
void Form::setWidth(double twips) { resize(std::max(1, twipsToPixelsX(twips)), height()); }
void Form::setHeight(double twips) { resize(width(), std::max(1, twipsToPixelsY(twips))); }

void Form::setPlacement(const Placement& place) {
  setTop(place.top);
  setLeft(place.left);
  setWidth(place.width);
  setHeight(place.height);
}

Placement Form::placement() const { return Placement{Top(), Left(), Width(), Height()}; }

}  // namespace sonelka::platform
