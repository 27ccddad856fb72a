#pragma once
// JPEG pictures through libjpeg-turbo, decoded straight into the display format.

#include "platform/toolkit/picture_file.h"

namespace sonelka::platform {

// The picture, turned upright by its EXIF orientation. Decoded at full size with
// libjpeg's defaults (accurate integer transform, smooth upsampling), the same pixels as
// djpeg gives, into a block of memory when given; CMYK pictures, which libjpeg cannot turn
// into RGB, go through Qt's reader.
PictureRead readJpegPicture(QByteArrayView bytes, const PictureCancelled& cancelled,
                            const std::shared_ptr<PictureMemory>& memory);

}  // namespace sonelka::platform
