/*
 * Checks that the orientation is read from an EXIF block whatever its byte order or integer type,
 * and that blocks which are damaged or hold no usable value come out as Upright. The rows start
 * from a well-formed block made by exifBlock; the damaged ones are then cut short or have a few
 * bytes replaced through patched. All rows go through the one loop at the end.
 */
#include "platform/files/exif_orientation.h"

#include <gtest/gtest.h>

#include "support/picture_builder.h"

namespace sonelka::platform {
namespace {

using testing::exifBlock;

// The block with the four bytes at the given offset (from "Exif\0\0" on) replaced.
QByteArray patched(QByteArray block, qsizetype at, QByteArrayView bytes) {
  // As many bytes go out as come in, so the block keeps its length and the offsets after the patch
  // stay valid.
  block.replace(at, bytes.size(), bytes.data(), bytes.size());
  return block;
}

// A directory entry has 12 bytes: tag and type with 2 each, count and value with 4 each. The
// orientation entry starts at 28, so +4 patches its count, and a cut at +9 leaves one byte of the
// value. Two SHORTs fit in the 4 value bytes; three need 6, so the field then holds an offset,
// counted from the TIFF start.
TEST(ExifOrientation, ReadsTheTagInEitherByteOrderAndAnyIntegerType) {
  // TIFF starts at 6; its directory at 6 + 8; entry 1 (the orientation) at 6 + 8 + 2 + 12.
  constexpr qsizetype kOrientationEntry = 6 + 8 + 2 + 12;
  const struct {
    const char* name;
    QByteArray block;
    // Upright doubles as the answer for values outside 1 to 8, such as 0xFFFFFFFA read as -6. A
    // directory claiming 65535 entries still gives Rotated90, because the tag is found before the
    // bytes run out.
    ExifOrientation expected;
  } cases[] = {
      {"big-endian SHORT", exifBlock(false, 6), ExifOrientation::Rotated90},
      {"little-endian SHORT", exifBlock(true, 8), ExifOrientation::Rotated270},
      {"little-endian SLONG, as a camera after JFIF writes it", exifBlock(true, 6, 9),
       ExifOrientation::Rotated90},
      {"big-endian LONG", exifBlock(false, 3, 4), ExifOrientation::Rotated180},
      {"BYTE", exifBlock(true, 5, 1), ExifOrientation::Transposed},
      {"SSHORT", exifBlock(false, 7, 8), ExifOrientation::Transversed},
      {"value 0", exifBlock(true, 0), ExifOrientation::Upright},
      {"value 9", exifBlock(true, 9), ExifOrientation::Upright},
      {"a negative SLONG", exifBlock(true, 0xFFFFFFFA, 9), ExifOrientation::Upright},
      {"a RATIONAL is no orientation", exifBlock(true, 6, 5), ExifOrientation::Upright},
      {"count 0", patched(exifBlock(true, 6), kOrientationEntry + 4, QByteArrayView("\0\0\0\0", 4)),
       ExifOrientation::Upright},
      {"two SHORTs in place, the first counts",
       patched(exifBlock(true, 6), kOrientationEntry + 4, QByteArrayView("\2\0\0\0", 4)),
       ExifOrientation::Rotated90},
      {"three SHORTs at an offset past the end",
       patched(exifBlock(true, 6), kOrientationEntry + 4, QByteArrayView("\3\0\0\0\xF0\0\0\0", 8)),
       ExifOrientation::Upright},
      // The offset names the directory itself, whose entry count (2) is read.
      {"three SHORTs at an offset inside",
       patched(exifBlock(true, 6), kOrientationEntry + 4, QByteArrayView("\3\0\0\0\x08\0\0\0", 8)),
       ExifOrientation::Mirrored},
      {"directory past the end", patched(exifBlock(false, 6), 6 + 4, QByteArrayView("\0\0\x10\0", 4)),
       ExifOrientation::Upright},
      {"directory offset -1", patched(exifBlock(false, 6), 6 + 4, QByteArrayView("\xFF\xFF\xFF\xFF", 4)),
       ExifOrientation::Upright},
      {"more entries than bytes", patched(exifBlock(true, 6), 6 + 8, QByteArrayView("\xFF\xFF", 2)),
       ExifOrientation::Rotated90},
      {"entries cut before the tag", exifBlock(true, 6).left(kOrientationEntry + 6),
       ExifOrientation::Upright},
      {"value cut off", exifBlock(true, 6).left(kOrientationEntry + 9), ExifOrientation::Upright},
      {"no orientation tag", patched(exifBlock(true, 6), kOrientationEntry, QByteArrayView("\x13\x01", 2)),
       ExifOrientation::Upright},
      {"TIFF magic not 42", patched(exifBlock(true, 6), 6 + 2, QByteArrayView("\x2B\0", 2)),
       ExifOrientation::Upright},
      {"unknown byte order", patched(exifBlock(true, 6), 6, QByteArrayView("IM", 2)),
       ExifOrientation::Upright},
      {"XMP, not EXIF", QByteArray("http://ns.adobe.com/xap/1.0/\0<x/>", 34), ExifOrientation::Upright},
      {"only the signature", QByteArray("Exif\0\0", 6), ExifOrientation::Upright},
      {"empty", QByteArray(), ExifOrientation::Upright},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(exifOrientation(row.block), row.expected);
  }
}

}  // namespace
}  // namespace sonelka::platform
