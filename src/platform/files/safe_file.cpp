#include "platform/files/safe_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QRandomGenerator>
#include <cerrno>
#include <climits>
#include <csignal>

#include "platform/files/native_path.h"
#include "platform/files/text_codec.h"
#include "platform/files/unix_handles.h"

namespace sonelka::platform {

namespace {

// Temporaries are ".<name>.sonelka-<pid>-<six letters>": the pid tells whether the
// writer is still alive, so a stale one is known for sure.
constexpr char kTemporaryMark[] = ".sonelka-";
constexpr int kRandomLetters = 6;
constexpr int kTemporaryExtra = 1 + 9 + 10 + 1 + kRandomLetters;
static_assert(kLongestNameKeptInTemporaries == NAME_MAX - kTemporaryExtra);
constexpr int kMaxLinkHops = 40;  // what the kernel allows (MAXSYMLINKS)
constexpr qsizetype kReadBlock = 64 * 1024;

bool writeAll(int fd, const QByteArray& data) {
  const char* at = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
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

ssize_t readSome(int fd, char* into, qsizetype size) {
  while (true) {
    const ssize_t got = ::read(fd, into, static_cast<size_t>(size));
    if (got >= 0 || errno != EINTR) return got;
  }
}

// The process umask, which can only be read by setting it; nothing else in the
// program changes it, so putting it straight back is safe.
mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

bool isLetterOrDigit(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

// The writer's pid when name is one of our temporaries; *target (if given) gets the name
// it was written for.
std::optional<pid_t> temporaryWriter(QByteArrayView name, QByteArray* target = nullptr) {
  if (!name.startsWith('.') || name.size() < kRandomLetters + 2) return std::nullopt;
  qsizetype at = name.size() - kRandomLetters;
  for (qsizetype i = at; i < name.size(); ++i) {
    if (!isLetterOrDigit(name[i])) return std::nullopt;
  }
  if (name[--at] != '-') return std::nullopt;
  const qsizetype digitsEnd = at;
  while (at > 0 && name[at - 1] >= '0' && name[at - 1] <= '9') --at;
  if (at == digitsEnd || digitsEnd - at > 10 || !name.first(at).endsWith(kTemporaryMark)) {
    return std::nullopt;
  }
  bool ok = false;
  const long pid = name.sliced(at, digitsEnd - at).toLong(&ok);
  if (!ok || pid <= 0) return std::nullopt;
  if (target != nullptr)
    *target = name.sliced(1, at - 1 - qsizetype(sizeof kTemporaryMark - 1)).toByteArray();
  return static_cast<pid_t>(pid);
}

bool writerIsGone(pid_t pid) { return pid != ::getpid() && ::kill(pid, 0) != 0 && errno == ESRCH; }

// Removes what a write cut short by a crash or a signal left in the folder.
void removeStaleTemporaries(int folderFd) {
  const DirGuard dir(folderFd);
  if (dir.get() == nullptr) return;
  while (const dirent* entry = ::readdir(dir.get())) {
    const std::optional<pid_t> writer = temporaryWriter(QByteArrayView(entry->d_name));
    if (!writer || !writerIsGone(*writer)) continue;
    struct stat info;
    if (::fstatat(folderFd, entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(info.st_mode)) {
      ::unlinkat(folderFd, entry->d_name, 0);
    }
  }
}

QByteArray temporaryName(const QByteArray& name) {
  QByteArray temp = '.' + name.left(NAME_MAX - kTemporaryExtra) + kTemporaryMark +
                    QByteArray::number(static_cast<qint64>(::getpid())) + '-';
  static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  for (int i = 0; i < kRandomLetters; ++i) {
    temp += kLetters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof kLetters - 1))];
  }
  return temp;
}

// Why the file may not be replaced (EACCES, EROFS for a read-only file system), 0 when it
// may. Windows' read-only attribute binds everyone, root too: no write bit is read-only.
int readOnlyError(int folderFd, const QByteArray& name, const struct stat& info) {
  if ((info.st_mode & 0222) == 0) return EACCES;
  return ::faccessat(folderFd, name.constData(), W_OK, AT_EACCESS) == 0 ? 0 : errno;
}

// path with the links of its last part followed; path itself when it is no link.
std::optional<QByteArray> followLinks(QByteArray path) {
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info;
    if (::lstat(path.constData(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
    QByteArray target(PATH_MAX, '\0');
    const ssize_t size = ::readlink(path.constData(), target.data(), static_cast<size_t>(target.size()));
    if (size <= 0 || size >= target.size()) return std::nullopt;
    target.truncate(size);
    if (!target.startsWith('/')) target.prepend(path.left(path.lastIndexOf('/') + 1));
    path = target;
  }
  return std::nullopt;
}

// Replaces name in the folder open as folderFd; *written (if given) gets the new file's
// status; beforeRename (if given) runs before the temporary takes name's place.
bool replaceEntry(int folderFd, const QByteArray& name, const QByteArray& data, struct stat* written,
                  const std::function<void()>* beforeRename = nullptr) {
  struct stat old;
  mode_t mode = 0666 & ~currentUmask();
  const bool existed = ::fstatat(folderFd, name.constData(), &old, AT_SYMLINK_NOFOLLOW) == 0;
  if (existed) {
    // Links, folders, FIFOs and devices are not ours to replace.
    if (!S_ISREG(old.st_mode)) {
      errno = S_ISDIR(old.st_mode) ? EISDIR : EINVAL;
      return false;
    }
    if (const int error = readOnlyError(folderFd, name, old)) {
      errno = error;
      return false;
    }
    mode = old.st_mode & 07777;
  } else if (errno != ENOENT) {
    return false;
  }
  removeStaleTemporaries(folderFd);

  QByteArray temp;
  FdGuard fd;
  for (int attempt = 0; attempt < 100 && !fd.valid(); ++attempt) {
    temp = temporaryName(name);
    fd = FdGuard(
        ::openat(folderFd, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid() && errno != EEXIST) return false;
  }
  if (!fd.valid()) return false;
  // Keeps a file of another owner theirs when root saves it; harmless when refused.
  [[maybe_unused]] const int ownerKept = existed ? ::fchown(fd.get(), old.st_uid, old.st_gid) : 0;
  const auto noted = [&] {
    if (beforeRename != nullptr) (*beforeRename)();
    return true;
  };
  const bool done = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), data) && ::fsync(fd.get()) == 0 &&
                    (written == nullptr || ::fstat(fd.get(), written) == 0) && fd.close() && noted() &&
                    ::renameat(folderFd, temp.constData(), folderFd, name.constData()) == 0;
  if (!done) {
    const int error = errno;
    fd.close();
    ::unlinkat(folderFd, temp.constData(), 0);
    errno = error;  // the caller tells the user why
    return false;
  }
  ::fsync(folderFd);
  return true;
}

// The folder holding target, open, with target's last component in name; an invalid
// guard with errno set when that fails or target names no file.
FdGuard openFolderOf(const QByteArray& target, QByteArray& name) {
  const qsizetype slash = target.lastIndexOf('/');
  name = target.mid(slash + 1);
  if (name.isEmpty()) {
    errno = EISDIR;
    return FdGuard();
  }
  const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : target.left(slash);
  return FdGuard(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

}  // namespace

int openRegularFile(const QString& path) {
  const std::optional<QByteArray> native = kernelPath(path);
  if (!native) {
    errno = ENOENT;
    return -1;
  }
  FdGuard fd(::open(native->constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
  if (!fd.valid()) return -1;
  struct stat info;
  if (::fstat(fd.get(), &info) != 0) return -1;
  if (!S_ISREG(info.st_mode)) {
    errno = EINVAL;
    return -1;
  }
  ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
  return fd.release();
}

std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes) {
  const FdGuard fd(openRegularFile(path));
  struct stat info;
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0 || info.st_size > maxBytes) return std::nullopt;
  // The size is only a hint: files under /proc say 0, and a file may grow meanwhile.
  QByteArray data;
  data.resize(static_cast<qsizetype>(qMin<qint64>(info.st_size, maxBytes)) + 1);
  qsizetype used = 0;
  while (true) {
    if (used == data.size()) {
      if (used > maxBytes) return std::nullopt;
      data.resize(static_cast<qsizetype>(qMin<qint64>(2 * data.size(), maxBytes + 1)));
    }
    const ssize_t got = readSome(fd.get(), data.data() + used, data.size() - used);
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    used += got;
  }
  if (used > maxBytes) return std::nullopt;
  data.truncate(used);
  return data;
}

bool readLines(const QString& path, qsizetype maxLineBytes, qint64 maxBytes,
               const std::function<bool(const QString& line)>& take) {
  const FdGuard fd(openRegularFile(path));
  if (!fd.valid()) return false;
  QByteArray block(kReadBlock, Qt::Uninitialized);
  QByteArray line;
  bool overlong = false, afterCr = false;
  qint64 total = 0;
  bool reachedEnd = false;
  // Ends the line met so far; false once take wants no more.
  const auto endLine = [&] {
    const bool more = overlong || take(decodeText(line).text);
    line.clear();
    overlong = false;
    return more;
  };
  while (total < maxBytes) {
    // A hole reads as NULs, which no line of text holds: the line it is in is skipped
    // and the hole not read.
    off_t data = ::lseek(fd.get(), static_cast<off_t>(total), SEEK_DATA);
    // ENXIO: no data after total, a hole to the end, or the end itself.
    struct stat info;
    if (data < 0 && (errno != ENXIO || ::fstat(fd.get(), &info) != 0 || info.st_size <= total)) data = total;
    if (data != total) {
      overlong = true;
      line.clear();
      afterCr = false;
      if (data < 0) {
        reachedEnd = true;
        break;
      }
      total = qMin<qint64>(data, maxBytes);
      if (total == maxBytes) break;
    }
    const ssize_t got = readSome(fd.get(), block.data(), qMin<qint64>(block.size(), maxBytes - total));
    if (got < 0) return false;
    if (got == 0) {
      reachedEnd = true;
      break;
    }
    total += got;
    for (qsizetype i = 0; i < got; ++i) {
      const char c = block.at(i);
      if (afterCr && c == '\n') {
        afterCr = false;
        continue;
      }
      afterCr = c == '\r';
      if (c == '\r' || c == '\n') {
        if (!endLine()) return true;
      } else if (!overlong) {
        line += c;
        if (line.size() > maxLineBytes) {
          overlong = true;
          line.clear();
        }
      }
    }
  }
  // A line cut at maxBytes is not handed on: its start could name another folder.
  if (reachedEnd && (!line.isEmpty() || overlong)) endLine();
  return true;
}

bool writeFileAtomic(const QString& path, const QByteArray& data) { return writeFileAtomic(path, data, {}); }

bool writeFileAtomic(const QString& path, const QByteArray& data, const std::function<void()>& beforeRename) {
  const auto fail = [](int error) {
    errno = error;
    return false;
  };
  const std::optional<QByteArray> native = kernelPath(path);
  if (!native) return fail(ENAMETOOLONG);
  const std::optional<QByteArray> target = followLinks(*native);
  if (!target) return fail(ELOOP);
  QByteArray name;
  const FdGuard folderFd = openFolderOf(*target, name);
  return folderFd.valid() &&
         replaceEntry(folderFd.get(), name, data, nullptr, beforeRename ? &beforeRename : nullptr);
}

QStringList rescueStaleTemporaries(const QString& folder) {
  QStringList rescued;
  const std::optional<QByteArray> native = kernelPath(folder);
  if (!native) return rescued;
  const FdGuard folderFd(::open(native->constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd.valid()) return rescued;
  const DirGuard dir(folderFd.get());
  if (dir.get() == nullptr) return rescued;
  while (const dirent* entry = ::readdir(dir.get())) {
    QByteArray target;
    const std::optional<pid_t> writer = temporaryWriter(QByteArrayView(entry->d_name), &target);
    struct stat info;
    if (!writer || !writerIsGone(*writer) || target.isEmpty() ||
        ::fstatat(folderFd.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode))
      continue;
    if (::renameat2(folderFd.get(), entry->d_name, folderFd.get(), target.constData(), RENAME_NOREPLACE) ==
        0) {
      rescued << decodePath((native->endsWith('/') ? *native : *native + '/') + target);
    }
  }
  return rescued;
}

bool replaceFileAt(int folderFd, const QByteArray& name, const QByteArray& data) {
  return replaceEntry(folderFd, name, data, nullptr);
}

FileIdentity identityOf(int fd, const QString& path) {
  FileIdentity identity;
  struct stat info;
  if (::fstat(fd, &info) != 0) return identity;
  identity.exists = true;
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  struct stat entry;
  const std::optional<QByteArray> native = kernelPath(path);
  identity.viaLink = native && ::lstat(native->constData(), &entry) == 0 && S_ISLNK(entry.st_mode);
  return identity;
}

KnownWrite replaceKnownFile(const QString& path, const QByteArray& data, FileIdentity& identity) {
  const auto fail = [](int error) {
    errno = error;
    return KnownWrite::Failed;
  };
  const std::optional<QByteArray> native = kernelPath(path);
  if (!native) return fail(ENAMETOOLONG);
  struct stat entry;
  const bool present = ::lstat(native->constData(), &entry) == 0;
  if (!present && errno != ENOENT) return KnownWrite::Failed;
  const bool isLink = present && S_ISLNK(entry.st_mode);
  if (isLink && !identity.viaLink) return KnownWrite::BecameLink;
  // A link is followed only when it was there at the read, and must still lead to that file.
  std::optional<QByteArray> target = *native;
  if (isLink) target = followLinks(*native);
  if (!target) return fail(ELOOP);
  QByteArray name;
  const FdGuard folderFd = openFolderOf(*target, name);
  if (!folderFd.valid()) return KnownWrite::Failed;
  struct stat now;
  if (::fstatat(folderFd.get(), name.constData(), &now, AT_SYMLINK_NOFOLLOW) == 0) {
    if (!identity.exists || now.st_dev != identity.device || now.st_ino != identity.inode)
      return KnownWrite::OtherFile;
  } else if (errno != ENOENT) {
    return KnownWrite::Failed;
  } else if (isLink) {
    return KnownWrite::OtherFile;
  }
  struct stat written;
  if (!replaceEntry(folderFd.get(), name, data, &written)) return KnownWrite::Failed;
  identity.exists = true;
  identity.viaLink = isLink;
  identity.device = written.st_dev;
  identity.inode = written.st_ino;
  return KnownWrite::Written;
}

void ignoreFileSizeSignal() { std::signal(SIGXFSZ, SIG_IGN); }

}  // namespace sonelka::platform
