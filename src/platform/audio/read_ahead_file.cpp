/*
 * Serves libsndfile's reads from a descriptor through one block buffer. The callbacks forward to
 * methods that share a logical position; pread takes its offset as an argument, so the
 * descriptor's own offset is neither used nor moved. A seek changes only that position, so the
 * block stays usable when a later read falls inside it again.
 */
#include "platform/audio/read_ahead_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace sonelka::platform {
namespace {

// pread, again when a signal cut it short before it read anything.
sf_count_t readAt(int fd, char* out, sf_count_t bytes, sf_count_t at) {
  ssize_t got = 0;
  do {
    got = ::pread(fd, out, static_cast<size_t>(bytes), at);
  } while (got < 0 && errno == EINTR);
  return got;
}

}  // namespace

SF_VIRTUAL_IO* ReadAheadFile::io() {
  static SF_VIRTUAL_IO callbacks{
      [](void* self) { return static_cast<ReadAheadFile*>(self)->length(); },
      [](sf_count_t offset, int whence, void* self) {
        return static_cast<ReadAheadFile*>(self)->seek(offset, whence);
      },
      [](void* out, sf_count_t bytes, void* self) {
        return static_cast<ReadAheadFile*>(self)->read(static_cast<char*>(out), bytes);
      },
      [](const void*, sf_count_t, void*) { return sf_count_t{0}; },  // opened for reading only
      [](void* self) { return static_cast<ReadAheadFile*>(self)->position_; },
  };
  return &callbacks;
}

sf_count_t ReadAheadFile::length() const {
  struct stat status {};
  return ::fstat(fd_, &status) == 0 ? status.st_size : -1;
}

sf_count_t ReadAheadFile::seek(sf_count_t offset, int whence) {
  sf_count_t base = 0;
  if (whence == SEEK_CUR) base = position_;
  if (whence == SEEK_END) base = length();
  // Compared with -base so that a negative target is refused before any sum is formed; a failed
  // length() of -1 ends here too. A target past the end is accepted.
  if (base < 0 || offset < -base) return -1;
  position_ = base + offset;
  return position_;
}

sf_count_t ReadAheadFile::read(char* out, sf_count_t bytes) {
  sf_count_t done = 0;
  while (done < bytes) {
    // With a full block at 65536 and the position at 131000, inBlock is 65464: 72 bytes are
    // copied, then the next round reads from 131072.
    const sf_count_t inBlock = position_ - blockStart_;
    if (inBlock >= 0 && inBlock < blockBytes_) {
      const sf_count_t taken = std::min(bytes - done, blockBytes_ - inBlock);
      std::memcpy(out + done, block_.data() + inBlock, static_cast<size_t>(taken));
      done += taken;
      position_ += taken;
      continue;
    }
    // A large read (a WAVE file's block) goes straight to the caller, copied once.
    const bool direct = bytes - done >= kBlockBytes;
    const sf_count_t got = direct ? readAt(fd_, out + done, bytes - done, position_)
                                  : readAt(fd_, block_.data(), kBlockBytes, position_);
    // End of file and a read error both stop here, and the bytes already copied are still
    // reported.
    if (got <= 0) break;
    if (direct) {
      done += got;
      position_ += got;
    } else {
      blockStart_ = position_;
      blockBytes_ = got;
    }
  }
  return done;
}

}  // namespace sonelka::platform
