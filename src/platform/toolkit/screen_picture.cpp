/*
 * Scales the picture to the screen's device pixels beforehand and marks the pixmap with the ratio,
 * so that it still measures its logical size.
 */
#include "platform/toolkit/screen_picture.h"

#include <QtMath>

namespace sonelka::platform {

QPixmap screenPicture(const QImage& picture, qreal devicePixelRatio) {
  if (picture.isNull() || qFuzzyCompare(devicePixelRatio, 1.0) || devicePixelRatio <= 0) {
    return QPixmap::fromImage(picture);
  }
  // Rounded up to whole device pixels: 101 at a ratio of 1.5 is 151.5 and becomes 152.
  const QSize device(qCeil(picture.width() * devicePixelRatio), qCeil(picture.height() * devicePixelRatio));
  QPixmap pixmap =
      QPixmap::fromImage(picture.scaled(device, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
  pixmap.setDevicePixelRatio(devicePixelRatio);
  return pixmap;
}

}  // namespace sonelka::platform
