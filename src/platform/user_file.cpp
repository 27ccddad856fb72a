/*
 * Reads the start of a regular file and replaces a file's contents in one step. Both entry points
 * first pass the path through nativeName(). A replacement follows links to the real target, checks
 * it, writes a temporary file beside it and renames that over the target, so other programs see
 * either the old contents or the new. Failures travel as errno values until fileErrorReason()
 * turns them into text for the user.
 */
#include "platform/user_file.h"

#include <QFile>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace sonelka::platform {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() { close(); }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  // Giving up fd_ first makes a second close() a harmless success, so the destructor never closes
  // a number that has since been reused.
  bool close() {
    const int fd = std::exchange(fd_, -1);
    return fd < 0 || ::close(fd) == 0;
  }

 private:
  int fd_;
};

std::optional<QByteArray> nativeName(const QString& path) {
  const QByteArray native = QFile::encodeName(path);
  // An embedded NUL would cut the name short in the C calls and reach another file; PATH_MAX
  // counts the terminating NUL, hence >=.
  if (native.isEmpty() || native.contains('\0') || native.size() >= PATH_MAX) return std::nullopt;
  return native;
}

bool writeAll(int fd, const QByteArray& data) {
  const char* at = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    // A write may take only part: of 10000 bytes with 4096 taken, the next round starts at 4096
    // with 5904 left. On failure errno is left for the caller.
    const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    if (written == 0) {
      errno = ENOSPC;
      return false;
    }
    at += written;
    left -= written;
  }
  return true;
}

mode_t newFileMode() {
  // The mask can only be read by setting it, so it is put back at once. A mask of 022 gives 0644.
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

// The file a write to native really reaches: a link's final target.
std::optional<QByteArray> writeTarget(const QByteArray& native, int& error) {
  // Renaming over a link would replace the link itself, so it is resolved first. A path that does
  // not exist passes through as it is; a dangling link fails in realpath().
  struct stat link;
  if (::lstat(native.constData(), &link) != 0 || !S_ISLNK(link.st_mode)) return native;
  char resolved[PATH_MAX];
  if (::realpath(native.constData(), resolved) == nullptr) {
    error = errno;
    return std::nullopt;
  }
  return QByteArray(resolved);
}

}  // namespace

std::optional<FileHead> readUserFileHead(const QString& path, qint64 maxBytes) {
  const std::optional<QByteArray> native = nativeName(path);
  if (!native) return std::nullopt;
  // Non-blocking, so that opening a FIFO returns at once; it is refused below.
  const Descriptor fd(::open(native->constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  struct stat info;
  // fstat() looks at the opened file, not at the path again, so the check and the reads concern
  // the same file.
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  FileHead head;
  // size is that of the whole file, also when bytes holds less: 10000 bytes with maxBytes 4096
  // give size 10000 and 4096 bytes.
  head.size = info.st_size;
  head.bytes.resize(static_cast<qsizetype>(qMin<qint64>(info.st_size, maxBytes)));
  qsizetype used = 0;
  while (used < head.bytes.size()) {
    const ssize_t got = ::read(fd.get(), head.bytes.data() + used, static_cast<size_t>(head.bytes.size() - used));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;  // the file shrank meanwhile
    used += got;
  }
  head.bytes.truncate(used);
  return head;
}

// Returns an empty string on success, otherwise the reason. Failures before the rename leave the
// target as it was.
QString replaceUserFile(const QString& path, const QByteArray& data) {
  const std::optional<QByteArray> native = nativeName(path);
  if (!native) return fileErrorReason(ENAMETOOLONG);
  int error = 0;
  const std::optional<QByteArray> target = writeTarget(*native, error);
  if (!target) return fileErrorReason(error);

  mode_t mode = newFileMode();
  struct stat old;
  // If stat() fails, the target is taken as new and keeps the umask-based mode; a real obstacle
  // shows up when the temporary file is made.
  if (::stat(target->constData(), &old) == 0) {
    if (S_ISDIR(old.st_mode)) return fileErrorReason(EISDIR);
    // The rename would put a plain file in the place of a device or FIFO.
    if (!S_ISREG(old.st_mode)) return fileErrorReason(EINVAL);
    // rename() would replace a file the user has made read-only; refuse as a write would,
    // also for root, whom access() lets write anything.
    if ((old.st_mode & 0222) == 0) return fileErrorReason(EACCES);
    if (::access(target->constData(), W_OK) != 0) return fileErrorReason(errno);
    mode = old.st_mode & 07777;
  }

  // The slash stays with the folder: "/a/b.txt" gives "/a/" and "b.txt". Sharing the folder keeps
  // the rename within one file system.
  const qsizetype slash = target->lastIndexOf('/');
  const QByteArray folder = slash < 0 ? QByteArray("./") : target->left(slash + 1);
  const QByteArray name = target->mid(slash + 1);
  // The leading dot and the 15-character suffix take 16 bytes, so the cut name still fits
  // NAME_MAX. mkostemp() writes the real name over the X's in temp.
  QByteArray temp = folder + '.' + name.left(NAME_MAX - 16) + ".sonelka-XXXXXX";
  Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return fileErrorReason(errno);
  // The order matters: the mode is set because mkostemp() creates the file for its owner only, and
  // the data is on disk before the rename makes it visible. The first failing step skips the rest.
  const bool written = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), data) &&
                       ::fsync(fd.get()) == 0 && fd.close() &&
                       ::rename(temp.constData(), target->constData()) == 0;
  if (!written) {
    // Saved first, since close() and unlink() may change errno.
    error = errno;
    fd.close();
    ::unlink(temp.constData());
    return fileErrorReason(error);
  }
  // Syncing the folder makes the rename itself last through a crash. The new file is already in
  // place, so a failure here is not reported.
  const Descriptor folderFd(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (folderFd.get() >= 0) ::fsync(folderFd.get());
  return {};
}

// Some codes are chosen by this file: ENAMETOOLONG stands for any name nativeName() refuses, even
// an empty one, and EINVAL for a target that is not a regular file. Their texts are worded for
// those cases.
QString fileErrorReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("書き込みが許可されていません。");
    case EROFS: return QStringLiteral("読み取り専用のファイルシステムです。");
    case ENOSPC:
    case EDQUOT: return QStringLiteral("ディスクの空きが足りません。");
    case ENOENT:
    case ENOTDIR: return QStringLiteral("フォルダが見つかりません。");
    case EFBIG: return QStringLiteral("ファイルが大きすぎます。");
    case EISDIR: return QStringLiteral("同じ名前のフォルダがあります。");
    case ENAMETOOLONG: return QStringLiteral("ファイル名が正しくありません。");
    case EINVAL: return QStringLiteral("通常のファイルではありません。");
    default: return QString::fromLocal8Bit(std::strerror(error));
  }
}

}  // namespace sonelka::platform
