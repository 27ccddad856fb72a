#pragma once
// The orientation tag of a camera picture's EXIF block (a JPEG's APP1 segment).

#include <QByteArrayView>

namespace sonelka::platform {

// How a stored picture is turned to stand upright, as the EXIF orientation tag numbers it.
enum class ExifOrientation {
  Upright = 1,
  Mirrored = 2,
  Rotated180 = 3,
  Flipped = 4,
  Transposed = 5,   // mirrored along the top-left to bottom-right diagonal
  Rotated90 = 6,    // shown turned 90 degrees clockwise
  Transversed = 7,  // mirrored along the other diagonal
  Rotated270 = 8,   // shown turned 90 degrees anticlockwise
};

// The orientation recorded in an APP1 segment's payload (the bytes after its length,
// starting with "Exif\0\0"): tag 0x0112 of the first image directory, in either byte
// order, stored as any integer type. Upright when the segment is no EXIF block, has no
// such tag, holds a value outside 1..8, or points outside its own bytes.
ExifOrientation exifOrientation(QByteArrayView app1);

}  // namespace sonelka::platform
