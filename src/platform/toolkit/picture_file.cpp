/*
 * Turns a file or its bytes into a picture or a reason for failure. readPictureFile limits the
 * file's size and hands its bytes to decodePicture, which picks a reader by the leading bytes: the
 * JPEG reader, the masked-bitmap reader or Qt's own.
 */
#include "platform/toolkit/picture_file.h"

#include <QBuffer>
#include <QImageReader>

#include "platform/files/user_file.h"
#include "platform/toolkit/bitmap_picture.h"
#include "platform/toolkit/jpeg_picture.h"

namespace sonelka::platform {

namespace {
// No JPEG or bitmap whose picture fits kLargestPictureBytes is larger.
constexpr qint64 kLargestPictureFile = 512LL * 1024 * 1024;

PictureRead readWithQt(QByteArrayView bytes, const char* format) {
  // Wraps the bytes without copying them, so they must stay alive until the read is done.
  QByteArray data = QByteArray::fromRawData(bytes.data(), bytes.size());
  QBuffer buffer(&data);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer, format);
  const QSize size = reader.size();
  // Checked before decoding, at 4 bytes a pixel and in 64 bits so the product cannot overflow int:
  // 8192 x 8192 comes to exactly 256 MiB and passes. A size the reader cannot tell goes on to
  // read().
  if (size.isValid() && qint64(size.width()) * size.height() * 4 > kLargestPictureBytes) {
    return {{}, PictureFailure::TooLarge};
  }
  QImage image = reader.read();
  if (image.isNull()) return {{}, PictureFailure::Damaged};
  return {std::move(image)};
}

}  // namespace

PictureRead decodePicture(QByteArrayView bytes, const PictureCancelled& cancelled,
                          const std::shared_ptr<PictureMemory>& memory) {
  // Only this path takes cancelled and memory; a bitmap read runs to its end once begun.
  if (bytes.startsWith("\xFF\xD8\xFF")) return readJpegPicture(bytes, cancelled, memory);
  if (bytes.startsWith("BM")) {
    if (isMaskedBitmap(bytes)) return readMaskedBitmap(bytes);
    return readWithQt(bytes, "bmp");
  }
  return {{}, PictureFailure::NotAPicture};
}

PictureRead readPictureFile(const QString& path, const PictureCancelled& cancelled,
                            const std::shared_ptr<PictureMemory>& memory) {
  std::optional<FileHead> file = readUserFileHead(path, kLargestPictureFile + 1);
  if (!file) return {{}, PictureFailure::Unreadable};
  // A size of exactly 512 MiB still passes.
  if (file->size > kLargestPictureFile) return {{}, PictureFailure::TooLarge};
  return decodePicture(file->bytes, cancelled, memory);
}

QString pictureFailureReason(PictureFailure failure) {
  switch (failure) {
    case PictureFailure::Unreadable:
      return QStringLiteral("ファイルを読めません");
    case PictureFailure::NotAPicture:
      return QStringLiteral("JPEG でもビットマップでもありません");
    case PictureFailure::Damaged:
      return QStringLiteral("画像が壊れています");
    case PictureFailure::TooLarge:
      return QStringLiteral("画像が大きすぎます");
    case PictureFailure::Unsupported:
      return QStringLiteral("この種類のビットマップには対応していません");
    case PictureFailure::None:
    case PictureFailure::Cancelled:
      break;
  }
  return {};
}

}  // namespace sonelka::platform
