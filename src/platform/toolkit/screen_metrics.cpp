/*
 * Reads the primary screen afresh on each call and converts between its pixels and twips, with a
 * separate factor for each axis and rounding to the nearest whole unit. The converters and
 * placeTwips() take their factors from primaryScreenMetrics(), so a changed DPI counts from the
 * next call. Keeping a window on top is separate from this and uses no metrics.
 */
#include "platform/toolkit/screen_metrics.h"

#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <cmath>

namespace sonelka::platform {

namespace {
constexpr double kTwipsPerInch = 1440.0;

// A DPI of zero or less would make the twip factor infinite or negative.
double dpiOr96(qreal dpi) { return dpi > 0 ? dpi : 96.0; }
}  // namespace

ScreenMetrics primaryScreenMetrics() {
  ScreenMetrics metrics;
  const QScreen* screen = QGuiApplication::primaryScreen();
  // With no screen the defaults stand: 15 twips to the pixel and all sizes 0.
  if (screen == nullptr) return metrics;
  // At 96 DPI a pixel is 1440 / 96 = 15 twips, so 1920 pixels are 28800 twips; at 120 DPI it is
  // 12.
  metrics.twipsPerPixelX = kTwipsPerInch / dpiOr96(screen->logicalDotsPerInchX());
  metrics.twipsPerPixelY = kTwipsPerInch / dpiOr96(screen->logicalDotsPerInchY());
  const QRect full = screen->geometry();
  const QRect available = screen->availableGeometry();
  metrics.widthTwips = static_cast<int>(std::lround(full.width() * metrics.twipsPerPixelX));
  metrics.heightTwips = static_cast<int>(std::lround(full.height() * metrics.twipsPerPixelY));
  metrics.taskbarHeightTwips =
      static_cast<int>(std::lround((full.height() - available.height()) * metrics.twipsPerPixelY));
  const auto twipsX = [&](int pixels) {
    return static_cast<int>(std::lround(pixels * metrics.twipsPerPixelX));
  };
  const auto twipsY = [&](int pixels) {
    return static_cast<int>(std::lround(pixels * metrics.twipsPerPixelY));
  };
  // The primary screen need not start at 0,0 of the desktop, so its own corner is subtracted. A
  // 40-pixel panel along the top gives y = 600 at 15 twips to the pixel.
  metrics.availableTwips = QRect(twipsX(available.x() - full.x()), twipsY(available.y() - full.y()),
                                 twipsX(available.width()), twipsY(available.height()));
  return metrics;
}

int pixelsToTwipsX(int pixels) {
  return static_cast<int>(std::lround(pixels * primaryScreenMetrics().twipsPerPixelX));
}
int pixelsToTwipsY(int pixels) {
  return static_cast<int>(std::lround(pixels * primaryScreenMetrics().twipsPerPixelY));
}
int twipsToPixelsX(double twips) {
  return static_cast<int>(std::lround(twips / primaryScreenMetrics().twipsPerPixelX));
}
int twipsToPixelsY(double twips) {
  return static_cast<int>(std::lround(twips / primaryScreenMetrics().twipsPerPixelY));
}

void placeTwips(QWidget* widget, int left, int top, int width, int height) {
  // Place and size are rounded separately: at 15 twips to the pixel, left 100 and width 100 both
  // become 7, so the right edge is at 14, though 200 twips alone round to 13.
  widget->setGeometry(twipsToPixelsX(left), twipsToPixelsY(top), twipsToPixelsX(width),
                      twipsToPixelsY(height));
}

void setAlwaysOnTop(QWidget& window, bool onTop) {
  // Leaving early spares a window that is already right from being hidden and shown again.
  if (window.windowFlags().testFlag(Qt::WindowStaysOnTopHint) == onTop) return;
  const bool visible = window.isVisible();
  window.setWindowFlag(Qt::WindowStaysOnTopHint, onTop);
  if (visible) window.show();  // changing flags hides a window
}

}  // namespace sonelka::platform
