/*
 * Checks the pixel size, ratio and smoothing of screenPicture() on a picture two pixels wide.
 */
#include "platform/toolkit/screen_picture.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

namespace sonelka::platform {
namespace {

// Black on the left, white on the right.
QImage twoPixels() {
  QImage image(2, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(1, 0, qRgb(255, 255, 255));
  return image;
}

TEST(ScreenPicture, KeepsThePicturesSizeAndFillsTheScreensPixels) {
  // Broken sizes round up: at 1.25 the 2 by 1 picture needs 2.5 by 1.25 device pixels and gets 3
  // by 2.
  const struct {
    const char* name;
    qreal ratio;
    QSize devicePixels;
  } cases[] = {{"1x", 1.0, {2, 1}}, {"125 %", 1.25, {3, 2}}, {"150 %", 1.5, {3, 2}}, {"200 %", 2.0, {4, 2}}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const QPixmap pixmap = screenPicture(twoPixels(), row.ratio);
    EXPECT_EQ(pixmap.size(), row.devicePixels);
    EXPECT_EQ(pixmap.devicePixelRatio(), row.ratio);
  }
}

TEST(ScreenPicture, ScalesSmoothlyNotInBlocks) {
  const QImage shown = screenPicture(twoPixels(), 2.0).toImage();
  // Pixel 1 of 4 lies in the black half, so scaling in blocks would leave it at 0; only blending
  // with the white gives a grey.
  const int inner = qGray(shown.pixel(1, 0));
  EXPECT_GT(inner, 0);
  EXPECT_LT(inner, 255);
}

}  // namespace
}  // namespace sonelka::platform
