#pragma once
// Camera-sized JPEG pictures for the companion benchmarks: coloured squares, so each
// seed gives another picture and the decoder has real work.
#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QPainter>

inline QByteArray jpegOfSquares(int width, int height, int square, int seed) {
  QImage image(width, height, QImage::Format_RGB32);
  QPainter painter(&image);
  for (int y = 0; y < height; y += square) {
    for (int x = 0; x < width; x += square) {
      painter.fillRect(x, y, square, square, QColor::fromHsv((x / 10 + y / 10 + seed * 37) % 360, 160, 200));
    }
  }
  painter.end();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "jpeg").write(image);
  return bytes;
}
