/*
 * Pure arithmetic for one axis of the picture window, with no state kept between calls.
 */
#include "companion/picture_fit.h"

namespace sonelka {

double fittedWindowExtent(double picture, double frame, double window, double windowStart, double screen) {
  double target = picture + frame;
  if (target >= screen) target = screen;
  // Shrinking needs no check against the screen edge. Growing does: target 5300, window 4000,
  // start 8000 and screen 12000 give 4000.
  if (target < window) return target;
  if (target <= screen - windowStart) return target;
  return screen - windowStart;
}

double snappedWindowExtent(double window, double picture, double frame, double screen) {
  if (window < screen && window >= picture + frame) return picture + frame;
  return window;
}

double draggedPictureStart(double pointer, double anchor, double pictureStart, double picture, double window,
                           double spare) {
  const double start = pointer - anchor + pictureStart;
  if (start > 0) return 0;
  // Picture 5000, window 4000 and spare 200 give -1200 as the furthest start.
  const double limit = -(picture - window + spare);
  if (start < limit) return limit;
  return start;
}

PicturePointer pressPointer(bool wider, bool taller) {
  if (wider && taller) return PicturePointer::Move;
  if (wider) return PicturePointer::Horizontal;
  if (taller) return PicturePointer::Vertical;
  return PicturePointer::NoDrop;
}

}  // namespace sonelka
