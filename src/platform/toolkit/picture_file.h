#pragma once
// Companion pictures: JPEG or Windows bitmap, the format told by the file's content.

#include <QImage>
#include <QString>

namespace sonelka::platform {

// The picture of the file, a JPEG turned upright by its orientation tag. A null image
// when the file is no JPEG or bitmap, is damaged, cannot be read, or would need more
// memory than the image reader's allocation limit.
QImage readPictureFile(const QString& path);

}  // namespace sonelka::platform
