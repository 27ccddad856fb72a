#pragma once
// Memory for decoded pictures, handed on from one picture to the next. A camera-sized
// picture takes tens of megabytes, and the page faults of fresh memory cost the decoder
// about as long again as the decoding itself. The block of the picture shown before the
// current one is kept for the next (one spare at most); its pages are marked free
// (MADV_FREE), so the kernel may take them back when memory runs short.
//
// Threads: image() and the release of an image's block may run on any thread.

#include <QImage>
#include <cstddef>
#include <memory>
#include <mutex>

namespace sonelka::platform {

class PictureMemory : public std::enable_shared_from_this<PictureMemory> {
 public:
  static std::shared_ptr<PictureMemory> create();
  ~PictureMemory();
  PictureMemory(const PictureMemory&) = delete;
  PictureMemory& operator=(const PictureMemory&) = delete;

  // An uninitialised image whose block comes from the spare when it is large enough; the
  // block comes back here when the image (or the pixmap it became) is gone. A null image
  // when there is no memory for it.
  QImage image(int width, int height, QImage::Format format);

 private:
  PictureMemory() = default;
  struct Block;
  static void release(void* block);
  void keep(void* memory, std::size_t size);

  std::mutex mutex_;
  void* spare_ = nullptr;      // under mutex_
  std::size_t spareSize_ = 0;  // under mutex_
};

}  // namespace sonelka::platform
