#include "platform/toolkit/picture_file.h"

#include <QBuffer>
#include <QImageReader>

#include "platform/user_file.h"

namespace sonelka::platform {

namespace {
// No JPEG or bitmap the reader would accept under its allocation limit is larger.
constexpr qint64 kLargestPictureFile = 512LL * 1024 * 1024;
}  // namespace

QImage readPictureFile(const QString& path) {
  std::optional<FileHead> file = readUserFileHead(path, kLargestPictureFile + 1);
  if (!file || file->size > kLargestPictureFile) return {};
  QBuffer buffer(&file->bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  const QByteArray format = reader.format();
  if (format != "jpeg" && format != "bmp") return {};
  return reader.read();
}

}  // namespace sonelka::platform
