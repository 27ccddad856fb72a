#pragma once
// The primary screen in twips (1440 to the inch at the screen's logical DPI).

#include <QRect>

class QWidget;

namespace sonelka::platform {

struct ScreenMetrics {
  double twipsPerPixelX = 15.0;
  double twipsPerPixelY = 15.0;
  int widthTwips = 0;
  int heightTwips = 0;
  int taskbarHeightTwips = 0;  // screen height minus the available height
  QRect availableTwips;        // the screen less its panels, from the screen's top-left
};

ScreenMetrics primaryScreenMetrics();

int pixelsToTwipsX(int pixels);
int pixelsToTwipsY(int pixels);
int twipsToPixelsX(double twips);
int twipsToPixelsY(double twips);

// Places a control inside its window by a design place and size in twips.
void placeTwips(QWidget* widget, int left, int top, int width, int height);

// Keeps a window in front of all other windows.
void setAlwaysOnTop(QWidget& window, bool onTop);

}  // namespace sonelka::platform
