/*
 * Maps page-rounded blocks for images and gets them back through QImage's cleanup function.
 * image() takes the spare block under the lock if it is large enough, and otherwise unmaps it and
 * maps a new one. When the last copy of an image goes, release() passes its block to keep(), which
 * leaves the larger of two blocks as the spare.
 */
#include "platform/toolkit/picture_memory.h"

#include <sys/mman.h>
#include <unistd.h>

#include <utility>

namespace sonelka::platform {

// What an image's cleanup needs: the block, and the memory to give it back to.
struct PictureMemory::Block {
  // This share keeps the memory object alive until the last image made from it is gone, even if
  // its maker let go earlier.
  std::shared_ptr<PictureMemory> owner;
  void* memory;
  std::size_t size;
};

std::shared_ptr<PictureMemory> PictureMemory::create() {
  return std::shared_ptr<PictureMemory>(new PictureMemory);
}

PictureMemory::~PictureMemory() {
  if (spare_ != nullptr) munmap(spare_, spareSize_);
}

QImage PictureMemory::image(int width, int height, QImage::Format format) {
  // Rows start on 32-bit boundaries, as QImage's own do.
  const qsizetype bytesPerLine =
      (qsizetype(width) * QImage::toPixelFormat(format).bitsPerPixel() + 31) / 32 * 4;
  const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
  // Rounded up to whole pages: with 4096-byte pages, 10000 bytes become (10000 + 4095) / 4096 *
  // 4096 = 12288.
  const std::size_t size = (std::size_t(bytesPerLine) * std::size_t(height) + page - 1) / page * page;
  if (width <= 0 || height <= 0) return {};
  void* memory = nullptr;
  std::size_t blockSize = size;
  {
    std::lock_guard lock(mutex_);
    if (spare_ != nullptr && spareSize_ >= size) {
      memory = std::exchange(spare_, nullptr);
      // A reused block keeps its full size, since munmap must later be given the whole mapping.
      blockSize = spareSize_;
    } else if (spare_ != nullptr) {
      munmap(std::exchange(spare_, nullptr), spareSize_);
    }
  }
  if (memory == nullptr) {
    memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) return {};
  }
  auto* block = new Block{shared_from_this(), memory, blockSize};
  return QImage(static_cast<uchar*>(memory), width, height, bytesPerLine, format, &PictureMemory::release,
                block);
}

void PictureMemory::release(void* info) {
  auto* block = static_cast<Block*>(info);
  block->owner->keep(block->memory, block->size);
  delete block;
}

void PictureMemory::keep(void* memory, std::size_t size) {
  std::lock_guard lock(mutex_);
  if (spare_ != nullptr) {
    // One spare is enough: keep the larger block.
    if (spareSize_ >= size) {
      munmap(memory, size);
      return;
    }
    munmap(spare_, spareSize_);
  }
  // The old pixels may be lost here, which is fine because image() promises no contents.
  madvise(memory, size, MADV_FREE);
  spare_ = memory;
  spareSize_ = size;
}

}  // namespace sonelka::platform
