/*
 * Decodes a JPEG held in memory into an upright RGB32 image. readJpegPicture() takes one Decoder
 * through the header, the orientation and size checks, the start of output and the rows, an order
 * libjpeg requires; CMYK and YCCK pictures leave that path after the header and are read by Qt.
 * Both paths meet again in turnedUpright(). Each step that calls libjpeg sets its own jump target,
 * because the one before is dead once its function has returned. The input bytes are read in place
 * and must stay valid throughout.
 */
#include "platform/toolkit/jpeg_picture.h"

#include <jpeglib.h>

#include <QBuffer>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <csetjmp>
#include <cstdio>

#include "platform/files/exif_orientation.h"
#include "platform/toolkit/picture_memory.h"

namespace sonelka::platform {

namespace {

// The byte order of QImage::Format_RGB32 in memory; libjpeg-turbo fills the pad with 0xFF.
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr J_COLOR_SPACE kDisplayOrder = JCS_EXT_BGRX;
#else
constexpr J_COLOR_SPACE kDisplayOrder = JCS_EXT_XRGB;
#endif

// Rows asked of libjpeg at a time, and so between two looks at the cancel flag.
constexpr int kRowsPerRead = 16;

// libjpeg reports an error by longjmp to the setjmp of the function that called it. Every
// such function below holds nothing with a destructor, so the jump skips none.
struct Decoder {
  jpeg_decompress_struct info{};
  // manager must stay the first member: the error handler gets its address alone and casts it to
  // Error to reach jump.
  struct Error {
    jpeg_error_mgr manager;
    std::jmp_buf jump;
  } error{};

  Decoder() {
    info.err = jpeg_std_error(&error.manager);
    // libjpeg's own handler exits the process, and a replacement must not return to libjpeg, hence
    // the jump.
    error.manager.error_exit = [](j_common_ptr common) {
      std::longjmp(reinterpret_cast<Error*>(common->err)->jump, 1);
    };
    // Warnings (a file cut short, stray bytes) are no business of the terminal.
    error.manager.output_message = [](j_common_ptr) {};
  }
  ~Decoder() { jpeg_destroy_decompress(&info); }  // safe on a struct never created
  // info.err points into this same object, so a copy would report its errors to the original.
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;
};

bool readHeader(Decoder& decoder, QByteArrayView bytes) {
  if (setjmp(decoder.error.jump)) return false;
  jpeg_create_decompress(&decoder.info);
  jpeg_mem_src(&decoder.info, reinterpret_cast<const unsigned char*>(bytes.data()),
               static_cast<unsigned long>(bytes.size()));
  // libjpeg drops application markers unless told beforehand to keep them. EXIF data sits in APP1,
  // and 0xFFFF covers the longest segment there can be.
  jpeg_save_markers(&decoder.info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&decoder.info, TRUE);
  return true;
}

bool startOutput(Decoder& decoder) {
  if (setjmp(decoder.error.jump)) return false;
  // Must come after the header, which sets a default here, and before decompression starts, which
  // fixes the conversion.
  decoder.info.out_color_space = kDisplayOrder;
  jpeg_start_decompress(&decoder.info);
  return true;
}

enum class RowsRead { All, Failed, Cancelled };

RowsRead readRows(Decoder& decoder, uchar* bits, qsizetype bytesPerLine, const PictureCancelled& cancelled) {
  if (setjmp(decoder.error.jump)) return RowsRead::Failed;
  jpeg_decompress_struct& info = decoder.info;
  JSAMPROW rows[kRowsPerRead];
  // libjpeg may deliver fewer rows than asked, so each round starts from its own output_scanline.
  // When it delivers all, a height of 40 is read as 16, 16 and 8 rows. A file cut short raises
  // just warnings and still ends as All, the rest filled in by libjpeg.
  while (info.output_scanline < info.output_height) {
    if (cancelled && cancelled()) {
      jpeg_abort_decompress(&info);
      return RowsRead::Cancelled;
    }
    const JDIMENSION first = info.output_scanline;
    const JDIMENSION count = std::min<JDIMENSION>(kRowsPerRead, info.output_height - first);
    for (JDIMENSION i = 0; i < count; ++i) rows[i] = bits + qsizetype(first + i) * bytesPerLine;
    jpeg_read_scanlines(&info, rows, count);
  }
  jpeg_finish_decompress(&info);
  return RowsRead::All;
}

ExifOrientation orientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr marker = info.marker_list; marker != nullptr; marker = marker->next) {
    const QByteArrayView payload(reinterpret_cast<const char*>(marker->data), marker->data_length);
    // APP1 also carries other data such as XMP, so the prefix decides. The length 6 is given
    // because the view would otherwise end at the first zero byte.
    if (marker->marker == JPEG_APP0 + 1 && payload.startsWith(QByteArrayView("Exif\0\0", 6))) {
      return exifOrientation(payload);
    }
  }
  return ExifOrientation::Upright;
}

QImage turnedUpright(QImage image, ExifOrientation orientation) {
  const QTransform quarterTurn = QTransform().rotate(90);
  switch (orientation) {
    case ExifOrientation::Upright:
      break;
    case ExifOrientation::Mirrored:
      return std::move(image).mirrored(true, false);
    case ExifOrientation::Rotated180:
      return std::move(image).mirrored(true, true);
    case ExifOrientation::Flipped:
      return std::move(image).mirrored(false, true);
    // The flip takes (x, y) to (x, height - 1 - y) and the clockwise quarter turn takes that to
    // (y, x), a swap across the main diagonal. Quarter turns also swap width and height.
    case ExifOrientation::Transposed:
      return std::move(image).mirrored(false, true).transformed(quarterTurn);
    case ExifOrientation::Rotated90:
      return image.transformed(quarterTurn);
    case ExifOrientation::Transversed:
      return std::move(image).mirrored(true, false).transformed(quarterTurn);
    case ExifOrientation::Rotated270:
      return image.transformed(QTransform().rotate(270));
  }
  return image;
}

PictureRead readCmykWithQt(QByteArrayView bytes) {
  // Wraps the caller's bytes without a copy, which is enough as reading ends within this function.
  QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, "jpeg");
  // The caller turns the picture itself; letting Qt do it too would turn it twice.
  reader.setAutoTransform(false);
  QImage image = reader.read();
  if (image.isNull()) return {{}, PictureFailure::Damaged};
  return {std::move(image)};
}

}  // namespace

PictureRead readJpegPicture(QByteArrayView bytes, const PictureCancelled& cancelled,
                            const std::shared_ptr<PictureMemory>& memory) {
  Decoder decoder;
  if (!readHeader(decoder, bytes)) return {{}, PictureFailure::Damaged};
  const jpeg_decompress_struct& info = decoder.info;
  const ExifOrientation orientation = orientationOf(info);
  // Checked before any pixel memory is taken, at 4 bytes a pixel. The 64-bit product matters:
  // 40000 by 40000 needs 6,400,000,000 bytes, more than 32 bits hold.
  if (qint64(info.image_width) * info.image_height * 4 > kLargestPictureBytes)
    return {{}, PictureFailure::TooLarge};

  PictureRead read;
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    read = readCmykWithQt(bytes);
  } else {
    if (!startOutput(decoder)) return {{}, PictureFailure::Damaged};
    const int width = int(info.output_width);
    const int height = int(info.output_height);
    QImage image = memory ? memory->image(width, height, QImage::Format_RGB32)
                          : QImage(width, height, QImage::Format_RGB32);
    if (image.isNull()) return {{}, PictureFailure::TooLarge};
    switch (readRows(decoder, image.bits(), image.bytesPerLine(), cancelled)) {
      case RowsRead::Failed:
        return {{}, PictureFailure::Damaged};
      case RowsRead::Cancelled:
        return {{}, PictureFailure::Cancelled};
      case RowsRead::All:
        break;
    }
    read.image = std::move(image);
  }
  // The image is null here when Qt's reader failed; its failure is then returned as it is.
  if (!read.image.isNull()) read.image = turnedUpright(std::move(read.image), orientation);
  return read;
}

}  // namespace sonelka::platform
