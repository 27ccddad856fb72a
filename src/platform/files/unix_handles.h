#pragma once
// Descriptors and folder streams that close themselves, for the file system pieces.

#include <dirent.h>
#include <unistd.h>

#include <QByteArray>

namespace sonelka::platform {

class FdGuard {
 public:
  explicit FdGuard(int fd = -1) : fd_(fd) {}
  ~FdGuard() { close(); }
  FdGuard(FdGuard&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  FdGuard& operator=(FdGuard&& other) noexcept {
    if (this != &other) {
      close();
      fd_ = other.fd_;
      other.fd_ = -1;
    }
    return *this;
  }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Hands the descriptor over; the guard no longer closes it.
  int release() {
    const int fd = fd_;
    fd_ = -1;
    return fd;
  }
  bool close() {
    const int fd = fd_;
    fd_ = -1;
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

class DirGuard {
 public:
  explicit DirGuard(const QByteArray& path) : dir_(::opendir(path.constData())) {}
  // Lists the folder open as fd, which stays open for its owner.
  explicit DirGuard(int fd) {
    const int copy = fd < 0 ? -1 : ::dup(fd);
    if (copy < 0) return;
    dir_ = ::fdopendir(copy);
    if (dir_ == nullptr) {
      ::close(copy);
    } else {
      ::rewinddir(dir_);
    }
  }
  ~DirGuard() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirGuard(const DirGuard&) = delete;
  DirGuard& operator=(const DirGuard&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_ = nullptr;
};

inline bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Entries other than "." and "..", hidden ones included.
inline int countDirEntries(DIR* dir) {
  int count = 0;
  while (const dirent* entry = ::readdir(dir)) {
    if (!isDotOrDotDot(entry->d_name)) ++count;
  }
  return count;
}

}  // namespace sonelka::platform
