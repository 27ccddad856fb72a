/*
 * Finds the orientation in a JPEG's EXIF block by walking the first TIFF directory.
 * exifOrientation checks the signature and byte-order mark, then orientationValue searches the
 * entries through TiffReader. Offsets count from the byte-order mark, not from the start of the
 * payload. A failed read comes back as nullopt and ends as Upright.
 */
#include "platform/files/exif_orientation.h"

#include <cstdint>
#include <optional>

namespace sonelka::platform {

namespace {

constexpr std::uint16_t kOrientationTag = 0x0112;
constexpr qsizetype kEntrySize = 12;

// The TIFF structure inside the block, every read checked against its end.
class TiffReader {
 public:
  TiffReader(QByteArrayView tiff, bool littleEndian) : tiff_(tiff), littleEndian_(littleEndian) {}

  std::optional<std::uint32_t> read(qsizetype at, int bytes) const {
    // Subtracting from the size, not adding to at, keeps a huge offset from overflowing the test.
    if (at < 0 || bytes > tiff_.size() || at > tiff_.size() - bytes) return std::nullopt;
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
      // Bytes are taken most significant first: little-endian 12 01 is read at index 1, then 0,
      // giving 0x0112.
      const auto byte = static_cast<std::uint8_t>(tiff_[at + (littleEndian_ ? bytes - 1 - i : i)]);
      value = (value << 8) | byte;
    }
    return value;
  }

 private:
  QByteArrayView tiff_;
  bool littleEndian_;
};

// Bytes of one value of a TIFF integer type; 0 for the other types.
int integerSize(std::uint32_t type) {
  switch (type) {
    case 1:
    case 6:
      return 1;  // BYTE, SBYTE
    case 3:
    case 8:
      return 2;  // SHORT, SSHORT
    case 4:
    case 9:
      return 4;  // LONG, SLONG
    default:
      return 0;
  }
}

std::optional<std::uint32_t> orientationValue(const TiffReader& tiff) {
  // A block too short for this read gives nullopt, which also differs from 42.
  if (tiff.read(2, 2) != 42u) return std::nullopt;
  const std::optional<std::uint32_t> directory = tiff.read(4, 4);
  if (!directory) return std::nullopt;
  const std::optional<std::uint32_t> entries = tiff.read(*directory, 2);
  if (!entries) return std::nullopt;
  for (std::uint32_t i = 0; i < *entries; ++i) {
    // The 2 skips the entry count: with the directory at 8, entry 1 starts at 8 + 2 + 12 = 22.
    const qsizetype entry = qsizetype(*directory) + 2 + qsizetype(i) * kEntrySize;
    const std::optional<std::uint32_t> tag = tiff.read(entry, 2);
    if (!tag) return std::nullopt;
    if (*tag != kOrientationTag) continue;
    const std::optional<std::uint32_t> type = tiff.read(entry + 2, 2);
    const std::optional<std::uint32_t> count = tiff.read(entry + 4, 4);
    const int size = type ? integerSize(*type) : 0;
    if (size == 0 || !count || *count == 0) return std::nullopt;
    // Up to four bytes of values sit in the entry itself, more at the offset it holds.
    qsizetype at = entry + 8;
    // In 32 bits, size 4 times count 0x40000000 would wrap to 0 and pass for an inline value.
    if (qint64(size) * *count > 4) {
      const std::optional<std::uint32_t> offset = tiff.read(entry + 8, 4);
      if (!offset) return std::nullopt;
      at = *offset;
    }
    // Only the first value is read, at its own width: a big-endian SHORT fills the first two of
    // the four bytes. Negative values of signed types come out large and fail the 1..8 test.
    return tiff.read(at, size);
  }
  return std::nullopt;
}

}  // namespace

ExifOrientation exifOrientation(QByteArrayView app1) {
  // The length is explicit because the literal's own NULs would otherwise end the view after
  // "Exif".
  constexpr QByteArrayView kSignature("Exif\0\0", 6);
  if (!app1.startsWith(kSignature)) return ExifOrientation::Upright;
  const QByteArrayView tiff = app1.sliced(kSignature.size());
  bool littleEndian = false;
  if (tiff.startsWith("II")) {
    littleEndian = true;
  } else if (!tiff.startsWith("MM")) {
    return ExifOrientation::Upright;
  }
  const std::optional<std::uint32_t> value = orientationValue(TiffReader(tiff, littleEndian));
  if (!value || *value < 1 || *value > 8) return ExifOrientation::Upright;
  return static_cast<ExifOrientation>(*value);
}

}  // namespace sonelka::platform
