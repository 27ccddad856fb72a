/*
 * Decodes JPEG and BMP data built in memory and compares pixels, orientation and the reason given
 * for each failure. decodePicture does the main work and returns either an image or a
 * PictureFailure with a null image; it can also take a callback that stops it and a PictureMemory
 * that supplies the pixel blocks. The PictureMemory test follows single blocks by address to see
 * them reused. readPictureFile is tested last, on real files and a pipe.
 */
#include "platform/toolkit/picture_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QBuffer>
#include <QImageReader>
#include <QPainter>

#include "platform/toolkit/picture_memory.h"
#include "support/picture_builder.h"
#include "support/qt_printers.h"
#include "support/temp_env.h"

namespace sonelka::platform {

// GoogleTest finds this through the namespace of the argument, so it has to stay outside the
// unnamed namespace below.
void PrintTo(PictureFailure failure, std::ostream* out) { *out << "PictureFailure(" << int(failure) << ')'; }

namespace {

using testing::bitmapFile;
using testing::BitmapSpec;

QImage readWithQt(const QByteArray& bytes) {
  QBuffer buffer;
  // The data goes in before the open, since setData does nothing on an open buffer.
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setAutoTransform(false);
  // Brought to RGB32 because images of different formats would not compare as equal, as with the
  // greyscale JPEG.
  return reader.read().convertToFormat(QImage::Format_RGB32);
}

// Smooth gradients with odd sizes, so every transform block and chroma edge has work.
QImage gradient(int width, int height, QImage::Format format) {
  // Painted in RGB32 and converted at the end, so setPixel can take a full colour whatever format
  // is asked for.
  QImage image(width, height, QImage::Format_RGB32);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x)
      image.setPixel(x, y, qRgb(x * 255 / width, y * 255 / height, (x * y) % 256));
  }
  return image.convertToFormat(format);
}

// Compares for equality, with no tolerance. At 101 x 67 with halved chroma, blocks cover 16 x 16
// pixels, so the last column holds only 5 pixels of picture and the last row 3; errors at the
// edges would show there.
TEST(PictureFile, JpegPixelsAreTheExactDecode) {
  const struct {
    const char* name;
    QByteArray jpeg;
  } cases[] = {
      {"colour, chroma halved both ways", testing::jpegOf(gradient(101, 67, QImage::Format_RGB32))},
      {"progressive", testing::jpegOf(gradient(99, 45, QImage::Format_RGB32), true)},
      {"greyscale", testing::jpegOf(gradient(64, 33, QImage::Format_Grayscale8))},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const PictureRead read = decodePicture(row.jpeg);
    ASSERT_EQ(read.failure, PictureFailure::None);
    EXPECT_EQ(read.image.format(), QImage::Format_RGB32);
    // Qt's reader decodes with the same exact settings, only slower.
    EXPECT_EQ(read.image, readWithQt(row.jpeg));
    // Into recycled memory, twice, the block of the first being the spare of the second.
    const std::shared_ptr<PictureMemory> memory = PictureMemory::create();
    // The decoded image is a temporary that dies at the end of this statement, which frees its
    // block before the next decode asks for one.
    EXPECT_EQ(decodePicture(row.jpeg, {}, memory).image, read.image);
    EXPECT_EQ(decodePicture(row.jpeg, {}, memory).image, read.image);
  }
}

struct Corners {
  QRgb topLeft, topRight, bottomLeft, bottomRight;
};

Corners cornersOf(const QImage& image) {
  // Samples the middle of each quarter, for 48 x 32 the points (12, 8), (36, 8), (12, 24) and (36,
  // 24). They lie well away from the borders, where JPEG blends the colours.
  const int w = image.width();
  const int h = image.height();
  return {image.pixel(w / 4, h / 4), image.pixel(3 * w / 4, h / 4), image.pixel(w / 4, 3 * h / 4),
          image.pixel(3 * w / 4, 3 * h / 4)};
}

// Near enough for a JPEG of plain blocks.
bool near(QRgb a, QRgb b) {
  // Red, green, blue and white differ by 255 in at least one channel, so a tolerance of 24 cannot
  // mistake one for another.
  return std::abs(qRed(a) - qRed(b)) < 24 && std::abs(qGreen(a) - qGreen(b)) < 24 &&
         std::abs(qBlue(a) - qBlue(b)) < 24;
}

TEST(PictureFile, ACameraPictureStandsUprightWhereverItsExifIs) {
  const QRgb r = qRgb(255, 0, 0), g = qRgb(0, 255, 0), b = qRgb(0, 0, 255), w = qRgb(255, 255, 255);
  // Stored: red top-left, green top-right, blue bottom-left, white bottom-right; 48 x 32.
  const struct {
    std::uint32_t orientation;
    QSize shown;
    // The colours expected after turning. Orientation 6 is a quarter turn clockwise: the stored
    // bottom-left, blue, comes to the top left and red to the top right. From 5 on, width and
    // height change places.
    Corners corners;
  } cases[] = {
      {1, {48, 32}, {r, g, b, w}}, {2, {48, 32}, {g, r, w, b}}, {3, {48, 32}, {w, b, g, r}},
      {4, {48, 32}, {b, w, r, g}}, {5, {32, 48}, {r, b, g, w}}, {6, {32, 48}, {b, r, w, g}},
      {7, {32, 48}, {w, g, b, r}}, {8, {32, 48}, {g, w, r, b}},
  };
  const QByteArray stored = testing::jpegOf(testing::quarters(24, 16));
  // A big-endian SHORT fills only the first two bytes of its four-byte field; read as four bytes,
  // orientation 6 would become 393216. The JFIF segment in front catches a reader that looks for
  // EXIF only directly after the start of the file.
  const struct {
    const char* name;
    bool littleEndian;
    std::uint16_t type;
    bool jfifFirst;
  } kinds[] = {
      {"big-endian SHORT, EXIF first", false, 3, false},
      {"little-endian SLONG after a JFIF segment", true, 9, true},
  };
  for (const auto& kind : kinds) {
    for (const auto& row : cases) {
      SCOPED_TRACE(::testing::Message() << kind.name << ", orientation " << row.orientation);
      // The same compressed picture serves all sixteen runs; only the EXIF block differs, so a
      // wrong corner points to the orientation and not to the decoding.
      const QByteArray jpeg = testing::withApp1(
          stored, testing::exifBlock(kind.littleEndian, row.orientation, kind.type), kind.jfifFirst);
      const PictureRead read = decodePicture(jpeg);
      ASSERT_EQ(read.failure, PictureFailure::None);
      EXPECT_EQ(read.image.size(), row.shown);
      const Corners seen = cornersOf(read.image);
      EXPECT_TRUE(near(seen.topLeft, row.corners.topLeft)) << std::hex << seen.topLeft;
      EXPECT_TRUE(near(seen.topRight, row.corners.topRight)) << std::hex << seen.topRight;
      EXPECT_TRUE(near(seen.bottomLeft, row.corners.bottomLeft)) << std::hex << seen.bottomLeft;
      EXPECT_TRUE(near(seen.bottomRight, row.corners.bottomRight)) << std::hex << seen.bottomRight;
    }
  }
}

TEST(PictureFile, BitmapsWithTheirMasksInAV2OrV3HeaderAreRead) {
  const struct {
    const char* name;
    // In order: header size (52 for V2, 56 for V3), width, height, bits per pixel, compression,
    // the masks for red, green, blue and alpha, and the pixels in file order. With a positive
    // height the bottom row comes first, so the third pixel listed is the top left; the height of
    // -2 puts the top row first.
    BitmapSpec spec;
    QImage::Format format;
    // Narrow channels are stretched to 8 bits. 0x8410 in 5-6-5 holds 16, 32 and 16; 16 of 31
    // becomes 132 and 32 of 63 becomes 130.
    QRgb topLeft, topRight, bottomLeft, bottomRight;
  } cases[] = {
      // As a camera's tool writes them: 32 bits, red in the top byte, no alpha; bottom-up.
      {"V3, 32 bits, red high",
       {56,
        2,
        2,
        32,
        3,
        {0xFF000000, 0x00FF0000, 0x0000FF00, 0},
        {0x0000FF00, 0xFFFFFF00, 0xFF000000, 0x00FF0000}},
       QImage::Format_RGB32,
       qRgb(255, 0, 0),
       qRgb(0, 255, 0),
       qRgb(0, 0, 255),
       qRgb(255, 255, 255)},
      {"V2, 16 bits 5-6-5, top-down",
       {52, 2, -2, 16, 3, {0xF800, 0x07E0, 0x001F, 0}, {0xF800, 0x07E0, 0x001F, 0x8410}},
       QImage::Format_RGB32,
       qRgb(255, 0, 0),
       qRgb(0, 255, 0),
       qRgb(0, 0, 255),
       qRgb(132, 130, 132)},
      {"V3, 24 bits without masks",
       {56, 2, 2, 24, 0, {0, 0, 0, 0}, {0x0000FF, 0xFFFFFF, 0xFF0000, 0x00FF00}},
       QImage::Format_RGB32,
       qRgb(255, 0, 0),
       qRgb(0, 255, 0),
       qRgb(0, 0, 255),
       qRgb(255, 255, 255)},
      {"V3, 32 bits with an alpha mask",
       {56,
        2,
        2,
        32,
        3,
        {0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000},
        {0xFF0000FF, 0x80FFFFFF, 0xFFFF0000, 0x0000FF00}},
       QImage::Format_ARGB32,
       qRgba(255, 0, 0, 255),
       qRgba(0, 255, 0, 0),
       qRgba(0, 0, 255, 255),
       qRgba(255, 255, 255, 128)},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const PictureRead read = decodePicture(bitmapFile(row.spec));
    ASSERT_EQ(read.failure, PictureFailure::None);
    // The format depends on the alpha mask: without one the picture is RGB32, with one ARGB32.
    // That is not premultiplied, so the green pixel keeps its 255 at alpha 0.
    EXPECT_EQ(read.image.format(), row.format);
    // Stops here on a wrong size, because the pixel calls below need coordinates inside the image.
    ASSERT_EQ(read.image.size(), QSize(2, 2));
    EXPECT_EQ(read.image.pixel(0, 0), row.topLeft);
    EXPECT_EQ(read.image.pixel(1, 0), row.topRight);
    EXPECT_EQ(read.image.pixel(0, 1), row.bottomLeft);
    EXPECT_EQ(read.image.pixel(1, 1), row.bottomRight);
  }
}

// A JPEG whose header claims a size far beyond what a picture may take in memory.
QByteArray hugeJpeg() {
  QByteArray bytes = testing::plainJpeg(16, 16);
  // FF C0 marks the frame header of a baseline JPEG; a progressive one carries FF C2 instead.
  const qsizetype frame = bytes.indexOf("\xFF\xC0");
  EXPECT_GT(frame, 0);
  // SOF0: marker, length (2), precision (1), height (2), width (2).
  const char size[] = {char(30000 >> 8), char(30000 & 0xFF)};
  // Height and width lie 5 and 7 bytes after the marker, high byte first: 30000 is 0x75 0x30. The
  // length of 2 is passed along because the array has no closing zero. At four bytes a pixel the
  // claimed size would take 3.6 GB, though the data itself stays small.
  bytes.replace(frame + 5, 2, size, 2);
  bytes.replace(frame + 7, 2, size, 2);
  return bytes;
}

// A readable bitmap to start from, so a case that changes one property fails for that property.
// The pixel values do not matter.
BitmapSpec twoByTwo() { return {56, 2, 2, 32, 3, {0xFF000000, 0x00FF0000, 0x0000FF00, 0}, {1, 2, 3, 4}}; }

template <class Change>
QByteArray bitmapWith(Change change) {
  BitmapSpec spec = twoByTwo();
  // The change comes before the file is built. It leaves the four pixels alone unless it sets
  // them, so a larger size is only a claim in the header.
  change(spec);
  return bitmapFile(spec);
}

TEST(PictureFile, WhatCannotBeShownSaysWhy) {
  QByteArray pixelsInTheHeader = bitmapFile(twoByTwo());
  // Byte 10 is the low byte of the offset to the pixels. The two headers take 14 + 56 = 70 bytes,
  // so 20 points into the middle of them.
  pixelsInTheHeader[10] = 20;
  // The first bytes decide between NotAPicture and the other failures: "BM" followed by words
  // already counts as a bitmap, only a damaged one. Size comes before completeness, since 40000 x
  // 40000 with four pixels listed is TooLarge and not Damaged.
  const struct {
    const char* name;
    QByteArray bytes;
    PictureFailure failure;
  } cases[] = {
      {"words", "plain words, not a JPEG", PictureFailure::NotAPicture},
      {"a PNG", QByteArray("\x89PNG\r\n\x1A\n", 8) + QByteArray(64, '\0'), PictureFailure::NotAPicture},
      {"a JPEG cut in its header", testing::plainJpeg(64, 64).left(40), PictureFailure::Damaged},
      {"a JPEG of 30000 x 30000", hugeJpeg(), PictureFailure::TooLarge},
      {"a bitmap of words", "BM and then words", PictureFailure::Damaged},
      {"V3 with a palette", bitmapWith([](BitmapSpec& s) {
         // Eight bits without compression means that the pixels are indices into a palette, so the
         // masks left in the spec play no part.
         s.bitsPerPixel = 8;
         s.compression = 0;
       }),
       PictureFailure::Unsupported},
      {"V3 run-length coded", bitmapWith([](BitmapSpec& s) { s.compression = 1; }),
       PictureFailure::Unsupported},
      {"a mask in two runs", bitmapWith([](BitmapSpec& s) { s.masks[0] = 0xF00F0000; }),
       PictureFailure::Unsupported},
      {"pixels past the end", bitmapFile(twoByTwo()).chopped(1), PictureFailure::Damaged},
      {"width 0", bitmapWith([](BitmapSpec& s) { s.width = 0; }), PictureFailure::Damaged},
      {"height 0", bitmapWith([](BitmapSpec& s) { s.height = 0; }), PictureFailure::Damaged},
      {"the most negative height", bitmapWith([](BitmapSpec& s) { s.height = INT32_MIN; }),
       PictureFailure::TooLarge},
      {"40000 x 40000", bitmapWith([](BitmapSpec& s) { s.width = s.height = 40000; }),
       PictureFailure::TooLarge},
      // Sizes whose pixel count times four passes 2^63.
      {"the widest, the most negative height", bitmapWith([](BitmapSpec& s) {
         s.width = INT32_MAX;
         // -2^31 has no positive counterpart in 32 bits, so the height has to be widened before
         // its sign is dropped. Times the width and 4 this is just under 2^64, beyond a signed
         // 64-bit number.
         s.height = INT32_MIN;
       }),
       PictureFailure::TooLarge},
      {"the widest and highest", bitmapWith([](BitmapSpec& s) { s.width = s.height = INT32_MAX; }),
       PictureFailure::TooLarge},
      {"pixels inside the header", pixelsInTheHeader, PictureFailure::Damaged},
      {"header cut short", bitmapFile(twoByTwo()).left(40), PictureFailure::Damaged},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    const PictureRead read = decodePicture(row.bytes);
    EXPECT_EQ(read.failure, row.failure);
    EXPECT_TRUE(read.image.isNull());
    // Each failure in the table must also have words for the user.
    EXPECT_FALSE(pictureFailureReason(row.failure).isEmpty());
  }
}

TEST(PictureFile, AReadAskedToStopStops) {
  // The callback says stop from its first call on, so a sound JPEG must still end as Cancelled and
  // without a partial image.
  const PictureRead read = decodePicture(testing::plainJpeg(640, 480), [] { return true; });
  EXPECT_EQ(read.failure, PictureFailure::Cancelled);
  EXPECT_TRUE(read.image.isNull());
}

TEST(PictureMemory, TheBlockOfAPictureGoneServesTheNextOne) {
  std::shared_ptr<PictureMemory> memory = PictureMemory::create();
  QImage first = memory->image(300, 200, QImage::Format_RGB32);
  ASSERT_FALSE(first.isNull());
  first.fill(Qt::red);
  // Kept only to compare addresses once the image is gone; it is never read through. constBits is
  // used because bits could detach the image and move it to another block.
  const uchar* block = first.constBits();
  // While the first is alive, a second takes a block of its own.
  QImage second = memory->image(300, 200, QImage::Format_RGB32);
  EXPECT_NE(second.constBits(), block);
  // Drops the only reference to the first image, which hands its 240000 bytes back as the spare.
  first = QImage();
  // A smaller picture fits the spare block; its rows are its own width apart.
  QImage third = memory->image(101, 50, QImage::Format_RGB32);
  EXPECT_EQ(third.constBits(), block);
  // 101 pixels of 4 bytes, not the 1200 bytes a row took when the block served the first image.
  EXPECT_EQ(third.bytesPerLine(), 404);
  // A larger one takes a new block.
  third = QImage();
  // 400 x 300 needs 480000 bytes, twice what the spare block holds. Filling it writes to every
  // pixel, so a block handed out too small would be overrun here.
  QImage larger = memory->image(400, 300, QImage::Format_RGB32);
  ASSERT_FALSE(larger.isNull());
  larger.fill(Qt::blue);
  // A width of zero gives a null image.
  EXPECT_TRUE(memory->image(0, 10, QImage::Format_RGB32).isNull());
  // Images outlive the memory's last owner and still give their blocks back.
  memory.reset();
  // Both blocks go back after the last outside owner has let go, so what receives them has to live
  // as long as the images do. Nothing is compared here; the test only has to get through.
  second = QImage();
  larger = QImage();
}

TEST(PictureFile, OnlyRegularFilesAreRead) {
  testing::TempFolder folder;
  const QString fifo = folder.file(QStringLiteral("pipe.jpg"));
  // Opening a pipe for reading waits until somebody writes to it, and nobody does here. The file
  // type therefore has to be settled without such a wait, or the test would hang. The name ends in
  // .jpg, so the extension gives no reason to refuse it.
  ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  EXPECT_EQ(readPictureFile(fifo).failure, PictureFailure::Unreadable);
  EXPECT_EQ(readPictureFile(folder.file(QStringLiteral("missing.jpg"))).failure, PictureFailure::Unreadable);
  // The counterpart to the refusals: an ordinary file in the same folder is read, with its size
  // intact.
  EXPECT_EQ(readPictureFile(folder.write(QStringLiteral("a.jpg"), testing::plainJpeg(30, 20))).image.size(),
            QSize(30, 20));
}

}  // namespace
}  // namespace sonelka::platform
