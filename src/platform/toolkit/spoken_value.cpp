/*
 * Gives a scroll bar a second value scale that accessibility clients read and set.
 * setSpokenScale() stores the scale in a ScaleHolder child of the bar; spokenScaleInterface()
 * makes an interface for bars that have one, and that interface looks the scale up again on each
 * call. Separately, UnannouncedChanges swaps the process-wide accessibility update handler for one
 * that does nothing, and puts the earlier one back when it ends.
 */
#include "platform/toolkit/spoken_value.h"

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QScrollBar>
#include <algorithm>

namespace sonelka::platform {

namespace {

// Kept as a child of its bar, so it goes with it.
class ScaleHolder : public QObject {
  Q_OBJECT
 public:
  // Q_OBJECT on this class lets findChild() tell a holder from the bar's other children.
  ScaleHolder(SpokenScale given, QObject* bar) : QObject(bar), scale(std::move(given)) {}
  const SpokenScale scale;
};

const SpokenScale* scaleOf(const QObject* bar) {
  const auto* holder = bar->findChild<ScaleHolder*>(QString(), Qt::FindDirectChildrenOnly);
  return holder != nullptr ? &holder->scale : nullptr;
}

class AccessibleSpokenBar : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  explicit AccessibleSpokenBar(QScrollBar* bar) : QAccessibleWidget(bar, QAccessible::ScrollBar) {}

  void* interface_cast(QAccessible::InterfaceType type) override {
    // The value interface is the second base, at another address than this object's first base;
    // the cast adjusts the pointer before it becomes void*.
    if (type == QAccessible::ValueInterface) return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }
  QString text(QAccessible::Text kind) const override {
    if (kind == QAccessible::Value) return QString::number(spoken(bar()->value()));
    return QAccessibleWidget::text(kind);
  }
  QVariant currentValue() const override { return spoken(bar()->value()); }
  void setCurrentValue(const QVariant& value) override {
    if (const SpokenScale* scale = scaleOf(bar())) bar()->setValue(scale->barFor(value.toDouble()));
  }
  // A scale may run against the bar (the loudest volume at the bar's minimum).
  QVariant maximumValue() const override {
    // With a scale of 100 - value on a bar from 0 to 100, the ends read 100 and 0, and max() picks
    // 100. Only the ends are looked at, so a scale has to rise or fall throughout.
    return std::max(spoken(bar()->minimum()), spoken(bar()->maximum()));
  }
  QVariant minimumValue() const override {
    return std::min(spoken(bar()->minimum()), spoken(bar()->maximum()));
  }
  QVariant minimumStepSize() const override { return 1.0; }

 private:
  QScrollBar* bar() const { return static_cast<QScrollBar*>(widget()); }
  double spoken(int value) const {
    const SpokenScale* scale = scaleOf(bar());
    return scale != nullptr ? scale->spokenFor(value) : value;
  }
};

void dropUpdate(QAccessibleEvent* event) { (void)event; }

}  // namespace

void setSpokenScale(QScrollBar& bar, SpokenScale scale) {
  // At most one holder may hang on a bar, or scaleOf() could find the old one; deleting nullptr on
  // the first call does nothing.
  delete bar.findChild<ScaleHolder*>(QString(), Qt::FindDirectChildrenOnly);
  new ScaleHolder(std::move(scale), &bar);
  // An interface made before (a name set makes one) has Qt's own scale: the next one asked
  // is made anew, with this one.
  if (QAccessibleInterface* made = QAccessible::queryAccessibleInterface(&bar))
    QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
}

QAccessibleInterface* spokenScaleInterface(QObject* object) {
  auto* bar = qobject_cast<QScrollBar*>(object);
  if (bar == nullptr || scaleOf(bar) == nullptr) return nullptr;
  return new AccessibleSpokenBar(bar);
}

// Nested objects must end in reverse order of their making, since each restores the handler it
// found.
UnannouncedChanges::UnannouncedChanges() : previous_(QAccessible::installUpdateHandler(&dropUpdate)) {}

UnannouncedChanges::~UnannouncedChanges() { QAccessible::installUpdateHandler(previous_); }

}  // namespace sonelka::platform

#include "spoken_value.moc"
