// Any bytes given as a companion picture: the JPEG, EXIF and bitmap readers must stay
// inside them, and give either a picture no larger than allowed or a failure.
#include <QByteArrayView>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "platform/toolkit/picture_file.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace sonelka::platform;
  const PictureRead read =
      decodePicture(QByteArrayView(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size)));
  if (read.image.isNull() != (read.failure != PictureFailure::None)) std::abort();
  if (read.image.sizeInBytes() > kLargestPictureBytes) std::abort();
  return 0;
}
