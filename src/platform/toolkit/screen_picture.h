#pragma once
// A picture as a window shows it: one picture pixel to a logical pixel, as at 1x, with
// the screen's own pixels filled by smooth scaling instead of blown-up blocks.

#include <QImage>
#include <QPixmap>

namespace sonelka::platform {

// The pixmap of picture for a screen of devicePixelRatio; its logical size is the
// picture's size.
QPixmap screenPicture(const QImage& picture, qreal devicePixelRatio);

}  // namespace sonelka::platform
