/*
 * Builds JPEG, EXIF and bitmap bytes in memory, so tests control each header field. put() writes
 * the integers in the asked byte order; segment() wraps a payload for withApp1(), which splices it
 * into a finished JPEG, while bitmapFile() joins file header, info header and padded pixels.
 */
#include "support/picture_builder.h"

#include <QBuffer>
#include <QColor>
#include <QImageWriter>
#include <QPainter>

namespace sonelka::testing {

namespace {

// Writes the low size bytes of value: 0x0112 in two bytes becomes 12 01 little-endian and 01 12
// big-endian.
void put(QByteArray& bytes, std::uint32_t value, int size, bool littleEndian) {
  for (int i = 0; i < size; ++i) {
    const int shift = littleEndian ? 8 * i : 8 * (size - 1 - i);
    bytes.append(char((value >> shift) & 0xFF));
  }
}

QByteArray segment(std::uint8_t marker, const QByteArray& payload) {
  QByteArray bytes("\xFF");
  bytes.append(char(marker));
  // A JPEG segment length is big-endian and counts its own two bytes but not the marker, so a
  // 14-byte payload gives 16.
  put(bytes, std::uint32_t(payload.size() + 2), 2, false);
  return bytes + payload;
}

}  // namespace

QByteArray jpegOf(const QImage& image, bool progressive) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter writer(&buffer, "jpeg");
  writer.setQuality(90);
  writer.setProgressiveScanWrite(progressive);
  writer.write(image);
  return bytes;
}

QByteArray plainJpeg(int width, int height) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  return jpegOf(image);
}

QByteArray exifBlock(bool littleEndian, std::uint32_t orientation, std::uint16_t type) {
  QByteArray tiff(littleEndian ? "II" : "MM");
  put(tiff, 42, 2, littleEndian);
  put(tiff, 8, 4, littleEndian);  // the first directory follows the header
  put(tiff, 2, 2, littleEndian);  // two entries
  // Make (0x010F), ASCII, 4 bytes in place: "Cam\0".
  put(tiff, 0x010F, 2, littleEndian);
  // TIFF type 2 with a count of 4 fits the entry's four-byte value field, so the text stands there
  // instead of an offset.
  put(tiff, 2, 2, littleEndian);
  put(tiff, 4, 4, littleEndian);
  tiff.append("Cam", 4);
  put(tiff, 0x0112, 2, littleEndian);
  put(tiff, type, 2, littleEndian);
  put(tiff, 1, 4, littleEndian);
  // Bytes per value: 1 for BYTE and SBYTE, 2 for SHORT and SSHORT, otherwise 4.
  const int size = type == 1 || type == 6 ? 1 : type == 3 || type == 8 ? 2 : 4;
  put(tiff, orientation, size, littleEndian);
  // Short values sit at the start of the four-byte field, in either byte order: a big-endian SHORT
  // 6 becomes 00 06 00 00.
  tiff.append(4 - size, '\0');
  put(tiff, 0, 4, littleEndian);  // no next directory
  return QByteArray("Exif\0\0", 6) + tiff;
}

QByteArray withApp1(const QByteArray& jpeg, const QByteArray& payload, bool jfifFirst) {
  // Qt's writer puts a JFIF segment of its own right after the start-of-image marker.
  QByteArray rest = jpeg.mid(2);
  // The length leaves out the two marker bytes, hence the extra 2: a length of 16 removes 18
  // bytes.
  if (rest.startsWith("\xFF\xE0")) rest = rest.mid(2 + ((uchar(rest[2]) << 8) | uchar(rest[3])));
  QByteArray head("\xFF\xD8");
  if (jfifFirst) head += segment(0xE0, QByteArray("JFIF\0\x01\x01\x01\x00\xB4\x00\xB4\x00\x00", 14));
  return head + segment(0xE1, payload) + rest;
}

QImage quarters(int blockWidth, int blockHeight) {
  QImage image(2 * blockWidth, 2 * blockHeight, QImage::Format_RGB32);
  QPainter painter(&image);
  painter.fillRect(0, 0, blockWidth, blockHeight, Qt::red);
  painter.fillRect(blockWidth, 0, blockWidth, blockHeight, Qt::green);
  painter.fillRect(0, blockHeight, blockWidth, blockHeight, Qt::blue);
  painter.fillRect(blockWidth, blockHeight, blockWidth, blockHeight, Qt::white);
  return image;
}

QByteArray bitmapFile(const BitmapSpec& spec) {
  QByteArray header;
  put(header, spec.headerSize, 4, true);
  put(header, std::uint32_t(spec.width), 4, true);
  put(header, std::uint32_t(spec.height), 4, true);
  put(header, 1, 2, true);  // planes
  put(header, spec.bitsPerPixel, 2, true);
  put(header, spec.compression, 4, true);
  put(header, 0, 4, true);  // image size, may be 0
  put(header, 2835, 4, true);
  put(header, 2835, 4, true);
  put(header, 0, 4, true);  // colours used
  put(header, 0, 4, true);  // colours important
  for (std::uint32_t mask : spec.masks) put(header, mask, 4, true);
  // The full header is 40 bytes plus four masks, 56 in all; a size of 52 cuts off the alpha mask.
  header.truncate(spec.headerSize);

  QByteArray pixels;
  const int bytesPerPixel = spec.bitsPerPixel / 8;
  const int perRow = spec.width > 0 ? spec.width : 0;
  for (size_t i = 0; i < spec.pixels.size(); ++i) {
    put(pixels, spec.pixels[i], bytesPerPixel, true);
    // Earlier rows already end on a multiple of four, so the total size gives this row's padding:
    // two 24-bit pixels take 6 bytes and get 2 more.
    if (perRow > 0 && (i + 1) % size_t(perRow) == 0) pixels.append(int((4 - pixels.size() % 4) % 4), '\0');
  }

  QByteArray file("BM");
  put(file, std::uint32_t(14 + header.size() + pixels.size()), 4, true);
  put(file, 0, 4, true);
  // Offset of the pixels from the start of the file: 14 + 56 = 70 with the default header.
  put(file, std::uint32_t(14 + header.size()), 4, true);
  return file + header + pixels;
}

}  // namespace sonelka::testing
