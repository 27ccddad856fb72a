#pragma once
// Companion pictures: JPEG or Windows bitmap, the format told by the file's content.
// Safe to call from any thread: the readers touch no window, and a PictureMemory given
// to them locks itself.

#include <QByteArrayView>
#include <QImage>
#include <QString>
#include <functional>
#include <memory>

namespace sonelka::platform {

enum class PictureFailure {
  None,
  Unreadable,   // no regular file, or it cannot be read
  NotAPicture,  // neither JPEG nor bitmap
  Damaged,
  TooLarge,     // more pixels than a picture may have in memory
  Unsupported,  // a kind of bitmap no reader here knows
  Cancelled,
};

struct PictureRead {
  QImage image;  // null unless failure is None
  PictureFailure failure = PictureFailure::None;
};

// Asked now and then while a picture is decoded; true stops the read (Cancelled).
using PictureCancelled = std::function<bool()>;

class PictureMemory;

// The picture of the file, a JPEG turned upright by its EXIF orientation. JPEGs are
// decoded exactly (the accurate integer transform and smooth chroma upsampling) straight
// into the display format; a bitmap with a 52- or 56-byte header and bit masks, which
// Qt's reader refuses, is read by a reader of our own. A JPEG is decoded into a block of
// memory when given (picture_memory.h).
PictureRead readPictureFile(const QString& path, const PictureCancelled& cancelled = {},
                            const std::shared_ptr<PictureMemory>& memory = {});

// The same for a file's bytes.
PictureRead decodePicture(QByteArrayView bytes, const PictureCancelled& cancelled = {},
                          const std::shared_ptr<PictureMemory>& memory = {});

// Why a picture cannot be shown, in words for the user; "" for None and Cancelled.
QString pictureFailureReason(PictureFailure failure);

// The largest decoded picture allowed in memory, as Qt's own readers allow.
constexpr qint64 kLargestPictureBytes = 256LL * 1024 * 1024;

}  // namespace sonelka::platform
