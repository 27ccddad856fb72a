/*
 * Decodes masked Windows bitmaps into a QImage by hand. The header is read into a Layout, its four
 * masks become Channels, and each pixel is then split and widened through them. The checks run in
 * a fixed order: header present, format supported, picture small enough, pixel data inside the
 * file. The pixel loop reads without checks of its own and relies on them.
 */
#include "platform/toolkit/bitmap_picture.h"

#include <bit>
#include <cstdint>
#include <optional>

namespace sonelka::platform {

namespace {

constexpr qsizetype kFileHeaderSize = 14;
constexpr std::uint32_t kV2HeaderSize = 52;
constexpr std::uint32_t kV3HeaderSize = 56;
constexpr std::uint32_t kUncompressed = 0;    // BI_RGB
constexpr std::uint32_t kBitFields = 3;       // BI_BITFIELDS
constexpr std::uint32_t kAlphaBitFields = 6;  // BI_ALPHABITFIELDS

// Builds the value from the last byte down, so bytes 34 12 give 0x1234. There is no bounds check:
// the caller must know that at + size lies within bytes, and size may be at most 4.
std::uint32_t littleEndian(QByteArrayView bytes, qsizetype at, int size) {
  std::uint32_t value = 0;
  for (int i = size - 1; i >= 0; --i) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + i]);
  return value;
}

// One colour channel of a pixel: where its bits lie and how to widen them to 8 bits.
class Channel {
 public:
  // nullopt for a mask whose bits are not one run.
  static std::optional<Channel> fromMask(std::uint32_t mask) {
    Channel channel;
    // Leaves before the shift below: countr_zero of 0 is 32, and shifting a 32-bit value by that
    // is undefined.
    if (mask == 0) return channel;
    channel.shift_ = std::countr_zero(mask);
    const std::uint32_t bits = mask >> channel.shift_;
    // A single run of ones shares no bit with its successor: 0x1F & 0x20 is 0, while 5 & 6 is 4
    // and is refused. A full 32-bit mask wraps to 0 and passes.
    if ((bits & (bits + 1)) != 0) return std::nullopt;
    channel.mask_ = mask;
    channel.largest_ = bits;
    return channel;
  }
  bool present() const { return mask_ != 0; }
  // 0..255; an absent channel reads as absent (0).
  std::uint32_t of(std::uint32_t pixel) const {
    if (mask_ == 0) return 0;
    const std::uint64_t value = (pixel & mask_) >> shift_;
    // Scales to 0..255, rounding to nearest: 16 of 31 gives (4080 + 15) / 31 = 132. The product
    // needs 64 bits because a wide channel times 255 overflows 32.
    return static_cast<std::uint32_t>((value * 255 + largest_ / 2) / largest_);
  }

 private:
  std::uint32_t mask_ = 0;
  int shift_ = 0;
  std::uint64_t largest_ = 1;
};

struct Layout {
  qint64 width = 0;
  qint64 height = 0;  // rows
  bool topDown = false;
  int bitsPerPixel = 0;
  std::uint32_t masks[4] = {};  // red, green, blue, alpha
  qint64 pixelsAt = 0;
};

// Masks BI_RGB implies: 5-5-5 for 16 bits, 8-8-8 otherwise; no alpha.
void setImpliedMasks(Layout& layout) {
  if (layout.bitsPerPixel == 16) {
    layout.masks[0] = 0x7C00;
    layout.masks[1] = 0x03E0;
    layout.masks[2] = 0x001F;
  } else {
    layout.masks[0] = 0xFF0000;
    layout.masks[1] = 0x00FF00;
    layout.masks[2] = 0x0000FF;
  }
  layout.masks[3] = 0;
}

}  // namespace

bool isMaskedBitmap(QByteArrayView file) {
  // 18 bytes hold the file header and the header size field read next.
  if (file.size() < kFileHeaderSize + 4 || !file.startsWith("BM")) return false;
  const std::uint32_t headerSize = littleEndian(file, kFileHeaderSize, 4);
  return headerSize == kV2HeaderSize || headerSize == kV3HeaderSize;
}

PictureRead readMaskedBitmap(QByteArrayView file) {
  if (!isMaskedBitmap(file)) return {{}, PictureFailure::Unsupported};
  const std::uint32_t headerSize = littleEndian(file, kFileHeaderSize, 4);
  // From here on field may read anywhere inside the info header.
  if (file.size() < kFileHeaderSize + qsizetype(headerSize)) return {{}, PictureFailure::Damaged};
  const auto field = [&](qsizetype at, int size) { return littleEndian(file, kFileHeaderSize + at, size); };

  Layout layout;
  layout.width = static_cast<std::int32_t>(field(4, 4));
  const auto height = static_cast<std::int32_t>(field(8, 4));
  layout.topDown = height < 0;
  // Widened before the sign is turned, as -2^31 has no positive counterpart in 32 bits.
  layout.height = height < 0 ? -qint64(height) : qint64(height);
  const std::uint32_t planes = field(12, 2);
  layout.bitsPerPixel = int(field(14, 2));
  const std::uint32_t compression = field(16, 4);
  layout.pixelsAt = littleEndian(file, 10, 4);
  if (layout.width <= 0 || layout.height == 0 || planes != 1) return {{}, PictureFailure::Damaged};

  const bool masked = compression == kBitFields || compression == kAlphaBitFields;
  if (masked && (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 32)) {
    for (int i = 0; i < 3; ++i) layout.masks[i] = field(40 + 4 * i, 4);
    // Offset 52 is where a V2 header ends, so reading an alpha mask there would take bytes that
    // follow the header.
    layout.masks[3] = headerSize == kV3HeaderSize ? field(52, 4) : 0;
  } else if (compression == kUncompressed &&
             (layout.bitsPerPixel == 16 || layout.bitsPerPixel == 24 || layout.bitsPerPixel == 32)) {
    setImpliedMasks(layout);
  } else {
    return {{}, PictureFailure::Unsupported};
  }
  std::optional<Channel> channels[4];
  for (int i = 0; i < 4; ++i) {
    channels[i] = Channel::fromMask(layout.masks[i]);
    if (!channels[i]) return {{}, PictureFailure::Unsupported};
  }

  // Divided, not multiplied: two header fields near 2^31 multiply past 64 bits.
  if (layout.width > kLargestPictureBytes / 4 / layout.height) return {{}, PictureFailure::TooLarge};
  // Rows are padded to whole 4-byte units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
  // units, so 12 bytes.
  const qint64 stride = (layout.width * layout.bitsPerPixel + 31) / 32 * 4;
  // The offset is compared with the file size first, which keeps the subtraction from going
  // negative. The product cannot overflow, since a row takes at most 4 bytes a pixel and the size
  // limit has already passed.
  if (layout.pixelsAt < kFileHeaderSize + qint64(headerSize) || layout.pixelsAt > file.size() ||
      stride * layout.height > file.size() - layout.pixelsAt) {
    return {{}, PictureFailure::Damaged};
  }

  const bool alpha = channels[3]->present();
  QImage image(int(layout.width), int(layout.height), alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (image.isNull()) return {{}, PictureFailure::TooLarge};
  const int bytesPerPixel = layout.bitsPerPixel / 8;
  for (qint64 row = 0; row < layout.height; ++row) {
    // Image rows run from the top, so a bottom-up file of 3 rows gives its row 2 to image row 0.
    const qint64 fileRow = layout.topDown ? row : layout.height - 1 - row;
    const qsizetype start = qsizetype(layout.pixelsAt + fileRow * stride);
    auto* line = reinterpret_cast<QRgb*>(image.scanLine(int(row)));
    for (qint64 x = 0; x < layout.width; ++x) {
      const std::uint32_t pixel = littleEndian(file, start + qsizetype(x) * bytesPerPixel, bytesPerPixel);
      // Without an alpha mask the channel would read as 0, fully transparent, so opacity is set
      // outright.
      const std::uint32_t opacity = alpha ? channels[3]->of(pixel) : 255;
      line[x] = qRgba(int(channels[0]->of(pixel)), int(channels[1]->of(pixel)), int(channels[2]->of(pixel)),
                      int(opacity));
    }
  }
  return {std::move(image)};
}

}  // namespace sonelka::platform
