#pragma once
// Small pictures made in the tests: JPEGs with EXIF blocks of either byte order, and
// Windows bitmaps with the 52- and 56-byte info headers Qt's reader refuses.

#include <QByteArray>
#include <QImage>
#include <QImageIOHandler>
#include <cstdint>
#include <vector>

namespace sonelka::testing {

// The image as JPEG (Qt's writer, quality 90); progressive when asked.
QByteArray jpegOf(const QImage& image, bool progressive = false);

// A JPEG of plain colour, width x height.
QByteArray plainJpeg(int width, int height);

// An APP1 payload ("Exif\0\0" and a TIFF block) whose first directory holds a camera
// name and then the orientation tag with the given TIFF type (3 SHORT, 9 SLONG, ...).
QByteArray exifBlock(bool littleEndian, std::uint32_t orientation, std::uint16_t type = 3);

// The JPEG with a JFIF APP0 segment (when asked) and then an APP1 segment holding
// payload, placed right after the start-of-image marker.
QByteArray withApp1(const QByteArray& jpeg, const QByteArray& payload, bool jfifFirst);

// Four blocks of plain colour, each blockWidth x blockHeight: red top-left, green
// top-right, blue bottom-left, white bottom-right.
QImage quarters(int blockWidth, int blockHeight);

struct BitmapSpec {
  std::uint32_t headerSize = 56;
  std::int32_t width = 2;
  std::int32_t height = 2;  // negative: top-down rows
  std::uint16_t bitsPerPixel = 32;
  std::uint32_t compression = 3;                                     // BI_BITFIELDS
  std::uint32_t masks[4] = {0xFF000000, 0x00FF0000, 0x0000FF00, 0};  // red, green, blue, alpha
  // Pixels as they are stored, row after row in file order, bitsPerPixel/8 bytes each
  // (little-endian); each row is padded to four bytes here.
  std::vector<std::uint32_t> pixels;
};

// A "BM" file with the given info header, the pixels right after it.
QByteArray bitmapFile(const BitmapSpec& spec);

}  // namespace sonelka::testing
