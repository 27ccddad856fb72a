#include "platform/files/owned_tree.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/safe_file.h"
#include "platform/files/unix_handles.h"

namespace sonelka::platform {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

bool entryIs(int folderFd, const QByteArray& name, mode_t kind) {
  struct stat info;
  return ::fstatat(folderFd, name.constData(), &info, AT_SYMLINK_NOFOLLOW) == 0 &&
         (info.st_mode & S_IFMT) == kind;
}

}  // namespace

OwnedTree::OwnedTree(const QString& root) : root_(withTrailingSlash(root)) {}

std::optional<QByteArrayList> OwnedTree::partsBelow(const QString& path) const {
  if (!path.startsWith(root_) || !kernelPath(path)) return std::nullopt;
  QByteArrayList parts;
  for (const QString& part : path.mid(root_.size()).split(u'/', Qt::SkipEmptyParts)) {
    if (part == u"." || part == u"..") return std::nullopt;
    parts << encodePath(part);
  }
  return parts;
}

int OwnedTree::openFolder(const QByteArrayList& parts, qsizetype count, bool create) const {
  const std::optional<QByteArray> root = kernelPath(root_);
  if (!root) return -1;
  FdGuard folder(::open(root->constData(), kFolderFlags));
  for (qsizetype i = 0; i < count && folder.valid(); ++i) {
    const char* name = parts[i].constData();
    if (create && ::mkdirat(folder.get(), name, 0777) != 0 && errno != EEXIST) return -1;
    folder = FdGuard(::openat(folder.get(), name, kFolderFlags | O_NOFOLLOW));
  }
  return folder.release();
}

bool OwnedTree::isFolder(const QString& path) const {
  const std::optional<QByteArrayList> parts = partsBelow(path);
  return parts && FdGuard(openFolder(*parts, parts->size(), false)).valid();
}

bool OwnedTree::isFile(const QString& path) const {
  const std::optional<QByteArrayList> parts = partsBelow(path);
  if (!parts || parts->isEmpty()) return false;
  const FdGuard parent(openFolder(*parts, parts->size() - 1, false));
  return parent.valid() && entryIs(parent.get(), parts->last(), S_IFREG);
}

bool OwnedTree::makeFolders(const QString& path) const {
  const std::optional<QByteArrayList> parts = partsBelow(path);
  return parts && FdGuard(openFolder(*parts, parts->size(), true)).valid();
}

bool OwnedTree::deleteFile(const QString& path) const {
  const std::optional<QByteArrayList> parts = partsBelow(path);
  if (!parts || parts->isEmpty()) return false;
  const FdGuard parent(openFolder(*parts, parts->size() - 1, false));
  return parent.valid() && entryIs(parent.get(), parts->last(), S_IFREG) &&
         ::unlinkat(parent.get(), parts->last().constData(), 0) == 0;
}

bool OwnedTree::removeEmptyFolder(const QString& path) const {
  const std::optional<QByteArrayList> parts = partsBelow(path);
  if (!parts || parts->isEmpty()) return false;
  const FdGuard parent(openFolder(*parts, parts->size() - 1, false));
  return parent.valid() && entryIs(parent.get(), parts->last(), S_IFDIR) &&
         ::unlinkat(parent.get(), parts->last().constData(), AT_REMOVEDIR) == 0;
}

int OwnedTree::countEntries(const QString& path) const {
  const std::optional<QByteArrayList> parts = partsBelow(path);
  if (!parts) return -1;
  const FdGuard folder(openFolder(*parts, parts->size(), false));
  const DirGuard dir(folder.get());
  return dir.get() == nullptr ? -1 : countDirEntries(dir.get());
}

bool OwnedTree::writeFile(const QString& path, const QByteArray& data) const {
  const std::optional<QByteArrayList> parts = partsBelow(path);
  if (!parts || parts->isEmpty()) return false;
  const FdGuard parent(openFolder(*parts, parts->size() - 1, false));
  return parent.valid() && replaceFileAt(parent.get(), parts->last(), data);
}

}  // namespace sonelka::platform
