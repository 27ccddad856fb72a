/*
 * Wraps a style's standard icon in an icon engine that looks the icon up on first need. Drawing,
 * sizes and the name are forwarded to the icon that icon() fetches once and then keeps; isNull()
 * and clone() do not set off the lookup.
 */
#include "platform/toolkit/style_icon.h"

#include <QApplication>
#include <QIconEngine>
#include <QPointer>
#include <QWidget>
#include <optional>

namespace sonelka::platform {

namespace {

class StyleIconEngine : public QIconEngine {
 public:
  StyleIconEngine(const QWidget& widget, QStyle::StandardPixmap which) : widget_(&widget), which_(which) {}

  void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
    icon().paint(painter, rect, Qt::AlignCenter, mode, state);
  }
  QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().pixmap(size, mode, state);
  }
  // size is in device pixels here; QIcon::pixmap takes it in logical ones.
  QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override {
    // With a scale of 2, 48 device pixels are asked for as 24 logical ones, and the pixmap again
    // has 48.
    return icon().pixmap(size / scale, scale, mode, state);
  }
  QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
    return icon().actualSize(size, mode, state);
  }
  QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override {
    return icon().availableSizes(mode, state);
  }
  QString iconName() override { return icon().name(); }
  // A button asks while it lays itself out; the style's standard icons are there.
  bool isNull() override { return icon_ ? icon_->isNull() : false; }
  // A copy made before the lookup does its own later; one made afterwards carries the icon along.
  QIconEngine* clone() const override { return new StyleIconEngine(*this); }

 private:
  const QIcon& icon() {
    // The icon can outlive its widget. The QPointer is null then, and the application's style is
    // asked instead.
    if (!icon_) icon_ = (widget_ ? widget_->style() : QApplication::style())->standardIcon(which_);
    return *icon_;
  }

  QPointer<const QWidget> widget_;
  QStyle::StandardPixmap which_;
  std::optional<QIcon> icon_;
};

}  // namespace

QIcon styleIconWhenDrawn(const QWidget& widget, QStyle::StandardPixmap which) {
  // The QIcon takes ownership of the engine.
  return QIcon(new StyleIconEngine(widget, which));
}

}  // namespace sonelka::platform
