/*
 * Turns Qt path strings into the bytes the kernel takes and does file work with direct POSIX
 * calls: testing paths, listing and making folders, reading whole files, replacing files and
 * finding the standard folders. A path bound for a system call goes through nativePath first, so
 * an empty, over-long or NUL-bearing one fails before the kernel sees it. Failure is reported
 * through the return value alone, so callers must test it. Descriptors and directory streams
 * mostly sit in guards, which lets functions return early.
 */
#include "platform/file_system.h"

#include <QDir>
#include <QFile>
#include <QList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace sonelka::platform {

namespace {

constexpr int kBadFileName = 52;

// PATH_MAX counts the terminating NUL.
bool canNameFile(const QByteArray& native) {
  // A QString may hold U+0000, where the kernel would stop and act on a shorter path. The limit is
  // on encoded bytes, not characters: with a PATH_MAX of 4096, 4095 bytes still pass.
  return !native.contains('\0') && native.size() < PATH_MAX;
}

// The bytes the kernel gets for path, or nullopt when path cannot name a file.
std::optional<QByteArray> nativePath(const QString& path) {
  if (path.isEmpty()) return std::nullopt;
  QByteArray native = QFile::encodeName(path);
  if (!canNameFile(native)) return std::nullopt;
  return native;
}

// stat follows links, so a link that leads nowhere is reported as missing. info is filled only
// when this returns true.
bool statPath(const QString& path, struct stat& info) {
  const std::optional<QByteArray> native = nativePath(path);
  return native && ::stat(native->constData(), &info) == 0;
}

// Closes a descriptor on scope exit.
class FdGuard {
 public:
  explicit FdGuard(int fd) : fd_(fd) {}
  ~FdGuard() { close(); }
  FdGuard(const FdGuard&) = delete;
  FdGuard& operator=(const FdGuard&) = delete;
  int get() const { return fd_; }
  // Forgets the descriptor before closing it, so the destructor cannot close the same number again
  // after it has gone to another file. With nothing left to close it returns true; writers check
  // the result because a write error may only show up here.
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
  ~DirGuard() {
    if (dir_ != nullptr) ::closedir(dir_);
  }
  DirGuard(const DirGuard&) = delete;
  DirGuard& operator=(const DirGuard&) = delete;
  DIR* get() const { return dir_; }

 private:
  DIR* dir_;
};

bool isDotOrDotDot(const char* name) {
  return name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// "*" matches any run of characters, "?" any one; the last "*" is backtracked to, which
// keeps the match linear for the patterns the program uses.
bool wildcardMatch(const char32_t* pattern, qsizetype patternSize, const char32_t* name,
                   qsizetype nameSize) {
  // starAt is the last "*" seen and resumeAt the place in the name where its run ends for now; a
  // mismatch makes that run one longer. With "a*b" and "aabb", the star first takes nothing, then
  // "a"; "b" matches but a character is left over, so the star takes "ab" and the final "b"
  // matches.
  qsizetype p = 0, n = 0, starAt = -1, resumeAt = 0;
  while (n < nameSize) {
    if (p < patternSize && pattern[p] == U'*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < patternSize && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starAt >= 0) {
      p = starAt + 1;
      n = ++resumeAt;
    } else {
      return false;
    }
  }
  while (p < patternSize && pattern[p] == U'*') ++p;
  return p == patternSize;
}

// The case-folded code points of a UTF-8 file name, written to out (room for NAME_MAX);
// false when the name is no valid UTF-8.
bool foldUtf8Name(QByteArrayView name, char32_t* out, qsizetype& size) {
  size = 0;
  // Each code point takes at least one byte, so this check also keeps the writes to out within
  // NAME_MAX entries.
  if (name.size() > NAME_MAX) return false;
  for (qsizetype i = 0; i < name.size();) {
    const auto lead = static_cast<unsigned char>(name[i]);
    if (lead < 0x80) {
      out[size++] = (lead >= 'A' && lead <= 'Z') ? lead + ('a' - 'A') : lead;
      ++i;
      continue;
    }
    int length = 0;
    char32_t code = 0, smallest = 0;
    // The lead byte gives the sequence length and the top bits of the code; smallest is the lowest
    // code that needs that length. The bytes C3 89 give 3, then 3 << 6 | 9 = 0xC9, which is folded
    // to 0xE9.
    if ((lead & 0xE0) == 0xC0) {
      length = 2, code = lead & 0x1F, smallest = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3, code = lead & 0x0F, smallest = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4, code = lead & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    if (i + length > name.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(name[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      code = code << 6 | (next & 0x3F);
    }
    // Refuses codes written longer than needed (C0 AF would give 0x2F, below 0x80), codes beyond
    // Unicode and surrogates.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return false;
    out[size++] = QChar::toCaseFolded(code);
    i += length;
  }
  return true;
}

// Works in code points rather than UTF-16 units, so "?" takes a character stored as a surrogate
// pair as one.
std::u32string foldedCodePoints(const QString& text) {
  const QList<uint> codes = text.toCaseFolded().toUcs4();
  return std::u32string(codes.begin(), codes.end());
}

// A wildcard prepared once for many names. Names are folded code point by code point
// without building a QString; only a name that is no valid UTF-8 takes Qt's decoding.
class Wildcard {
 public:
  explicit Wildcard(const QString& pattern) : folded_(foldedCodePoints(pattern)) {}

  bool matches(QByteArrayView nativeName) const {
    char32_t buffer[NAME_MAX];
    qsizetype size = 0;
    if (foldUtf8Name(nativeName, buffer, size)) {
      return wildcardMatch(folded_.data(), folded_.size(), buffer, size);
    }
    const std::u32string name = foldedCodePoints(QFile::decodeName(nativeName.toByteArray()));
    return wildcardMatch(folded_.data(), folded_.size(), name.data(), name.size());
  }

 private:
  std::u32string folded_;
};

// Whether the entry is something other than a folder; links are followed, and a link
// that leads nowhere counts as no file at all (isFile says the same of it).
bool isNonFolderEntry(DIR* dir, const dirent* entry) {
  if (entry->d_type == DT_DIR) return false;
  // The type from readdir spares a stat for ordinary entries. Some file systems report DT_UNKNOWN,
  // and a link's own type says nothing of its target, so those two need the stat below.
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return true;
  struct stat info;
  return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && !S_ISDIR(info.st_mode);
}

// write may take fewer bytes than asked, so the rest is offered again. A return of 0 counts as
// failure, or the loop might never end.
bool writeAll(int fd, const QByteArray& data) {
  const char* at = data.constData();
  qsizetype left = data.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, at, static_cast<size_t>(left));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    at += written;
    left -= written;
  }
  return true;
}

// The process umask, which can only be read by setting it; nothing else in the
// program changes it, so putting it straight back is safe.
mode_t currentUmask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}

// Makes a rename in the folder last through a crash. Failure is ignored, since the new file is
// already in place by then.
void syncFolder(const QByteArray& folder) {
  const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// An unset variable and an empty one both give an empty string.
QString environmentPath(const char* name) {
  return QFile::decodeName(qgetenv(name));
}

QString withoutTrailingSlashes(QString path) {
  while (path.size() > 1 && path.endsWith(u'/')) path.chop(1);
  return path;
}

}  // namespace

bool pathExists(const QString& path) {
  struct stat info;
  return statPath(path, info);
}

bool isFolder(const QString& path) {
  struct stat info;
  return statPath(path, info) && S_ISDIR(info.st_mode);
}

// Anything but a folder counts, so a device or FIFO is a file here too.
bool isFile(const QString& path) {
  struct stat info;
  return statPath(path, info) && !S_ISDIR(info.st_mode);
}

// nullopt means the folder could not be opened; an empty list means nothing matched. The names
// come without the folder and in readdir's order, unsorted.
std::optional<QStringList> listFiles(const QString& folder, const QString& wildcard) {
  const std::optional<QByteArray> native = nativePath(folder);
  if (!native) return std::nullopt;
  const DirGuard dir(*native);
  if (dir.get() == nullptr) return std::nullopt;
  const Wildcard pattern(wildcard);
  QStringList names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    const QByteArrayView name(entry->d_name);
    // The name is tested first because the second test may cost a stat.
    if (pattern.matches(name) && isNonFolderEntry(dir.get(), entry)) {
      names.append(QFile::decodeName(name.toByteArray()));
    }
  }
  return names;
}

// Subfolders and hidden entries count too. A folder that cannot be opened also gives 0, so 0 alone
// does not prove it empty.
int countEntries(const QString& folder) {
  const std::optional<QByteArray> native = nativePath(folder);
  if (!native) return 0;
  const DirGuard dir(*native);
  if (dir.get() == nullptr) return 0;
  int count = 0;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (!isDotOrDotDot(entry->d_name)) ++count;
  }
  return count;
}

bool makeFolder(const QString& path) {
  const std::optional<QByteArray> native = nativePath(path);
  if (!native) return false;
  // A folder that is already there, or that another process made just before, is success; a file
  // of that name is not.
  return ::mkdir(native->constData(), 0777) == 0 || (errno == EEXIST && isFolder(path));
}

// Makes missing parents first: for "/a/b/c" with only "/a" present, the recursion stops at "/a",
// then "/a/b" and "/a/b/c" are made. A trailing slash works because makeFolder accepts the folder
// its parent step has just made.
bool makeFolderTree(const QString& path) {
  if (isFolder(path)) return true;
  const qsizetype slash = path.lastIndexOf(u'/');
  if (slash > 0 && !makeFolderTree(path.left(slash))) return false;
  return makeFolder(path);
}

bool removeEmptyFolder(const QString& path) {
  const std::optional<QByteArray> native = nativePath(path);
  return native && ::rmdir(native->constData()) == 0;
}

// Removes a link itself, not what it points to.
bool deleteFile(const QString& path) {
  const std::optional<QByteArray> native = nativePath(path);
  return native && ::unlink(native->constData()) == 0;
}

// An existing file is emptied.
bool createEmptyFile(const QString& path) {
  const std::optional<QByteArray> native = nativePath(path);
  if (!native) return false;
  FdGuard fd(::open(native->constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
  return fd.get() >= 0 && fd.close();
}

// An exact match wins without a search. Otherwise only the last part of the path is compared
// without regard to case; the folder part must be spelled as on disk. The result is empty when
// nothing matches.
QString resolveCaseInsensitive(const QString& path) {
  if (pathExists(path)) return path;
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString name = path.mid(slash + 1);
  if (name.isEmpty()) return {};
  const QString folder = slash < 0 ? QString() : path.left(slash + 1);
  // "." serves only to open the folder; folder itself stays empty, so a bare name gives a bare
  // name back.
  const std::optional<QByteArray> native =
      nativePath(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (!native) return {};
  const DirGuard dir(*native);
  if (dir.get() == nullptr) return {};
  // Of several spellings the first in sorted order wins, whatever order readdir gives.
  QString best;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    const QString candidate = QFile::decodeName(entry->d_name);
    // A link that leads nowhere names nothing, as for pathExists.
    if (candidate.compare(name, Qt::CaseInsensitive) == 0 && (best.isEmpty() || candidate < best) &&
        pathExists(folder + candidate)) {
      best = candidate;
    }
  }
  return best.isEmpty() ? QString() : folder + best;
}

std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes) {
  const std::optional<QByteArray> native = nativePath(path);
  if (!native) return std::nullopt;
  const FdGuard fd(::open(native->constData(), O_RDONLY | O_CLOEXEC));
  struct stat info;
  // Opening a folder read-only succeeds, so folders have to be refused here.
  if (fd.get() < 0 || ::fstat(fd.get(), &info) != 0 || S_ISDIR(info.st_mode) ||
      info.st_size > maxBytes) {
    return std::nullopt;
  }
  // The size is only a hint: files under /proc say 0, and a file may grow meanwhile.
  QByteArray data;
  // The extra byte leaves room after a file of the expected size, so the read that reports its end
  // needs no growth.
  data.resize(static_cast<qsizetype>(qMin<qint64>(info.st_size, maxBytes)) + 1);
  qsizetype used = 0;
  while (true) {
    if (used == data.size()) {
      if (used > maxBytes) return std::nullopt;
      // Growth stops at one byte over the limit, enough to tell a file that is too large. With
      // maxBytes 100 and a reported size of 0, the buffer goes 1, 2, 4 up to 64, then 101; filling
      // all 101 gives nullopt.
      data.resize(static_cast<qsizetype>(qMin<qint64>(2 * data.size(), maxBytes + 1)));
    }
    const ssize_t got = ::read(fd.get(), data.data() + used, static_cast<size_t>(data.size() - used));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;
    used += got;
  }
  if (used > maxBytes) return std::nullopt;
  data.truncate(used);
  return data;
}

// Writes a temporary file beside the target and renames it over the target, so readers find either
// the old content or the new. It must be in the same folder because rename does not cross file
// systems.
bool writeFileAtomic(const QString& path, const QByteArray& data) {
  const std::optional<QByteArray> native = nativePath(path);
  if (!native) return false;
  const qsizetype slash = native->lastIndexOf('/');
  const QByteArray name = native->mid(slash + 1);
  if (name.isEmpty()) return false;
  const QByteArray folderPrefix = native->left(slash + 1);  // "" or ending in "/"
  // ".<name>.XXXXXX" must itself fit in a file name.
  QByteArray temp = folderPrefix + '.' + name.left(NAME_MAX - 8) + ".XXXXXX";

  // mkostemp fills in the X's inside temp, so from here on temp holds the real name that the
  // rename and the clean-up need.
  FdGuard fd(::mkostemp(temp.data(), O_CLOEXEC));
  if (fd.get() < 0) return false;
  struct stat old;
  // mkostemp creates the file for its owner alone, so the mode is set by hand: the old file's if
  // there is one, else what a plain create would give, such as 0644 under umask 022.
  const mode_t mode = ::stat(native->constData(), &old) == 0 ? (old.st_mode & 07777)
                                                              : (0666 & ~currentUmask());
  // The order matters: the data must be on disk before the rename, or a crash could leave the
  // target's name on an incomplete file. The first failure skips the rest, so the target stays
  // untouched.
  const bool written = ::fchmod(fd.get(), mode) == 0 && writeAll(fd.get(), data) &&
                       ::fsync(fd.get()) == 0 && fd.close() &&
                       ::rename(temp.constData(), native->constData()) == 0;
  if (!written) {
    // Does nothing if the chain above already closed it and only the rename failed.
    fd.close();
    ::unlink(temp.constData());
    return false;
  }
  syncFolder(folderPrefix.isEmpty() ? QByteArray(".") : folderPrefix);
  return true;
}

QString currentDirectory() { return QDir::currentPath(); }

QString executableFolder() {
  QByteArray target(PATH_MAX, '\0');
  const ssize_t size = ::readlink("/proc/self/exe", target.data(), static_cast<size_t>(target.size()));
  // readlink adds no NUL and cuts a long target without an error, so a completely filled buffer is
  // taken as cut off.
  if (size <= 0 || size >= target.size()) return {};
  target.truncate(size);
  const QString exe = QFile::decodeName(target);
  const qsizetype slash = exe.lastIndexOf(u'/');
  // A program directly under the root has its slash at 0, where left() would give an empty string.
  return slash <= 0 ? QStringLiteral("/") : exe.left(slash);
}

QString tempFolder() {
  for (const char* name : {"TEMP", "TMPDIR"}) {
    const QString value = environmentPath(name);
    if (!value.isEmpty()) return withoutTrailingSlashes(value);
  }
  return QStringLiteral("/tmp");
}

QString homeFolder() {
  const QString home = environmentPath("HOME");
  if (!home.isEmpty()) return withoutTrailingSlashes(home);
  // Without HOME, the user database is asked by the real user id.
  const passwd* user = ::getpwuid(::getuid());
  return user != nullptr && user->pw_dir != nullptr ? QFile::decodeName(user->pw_dir)
                                                    : QStringLiteral("/");
}

QString appDataFolder() {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
  const QString config = environmentPath("XDG_CONFIG_HOME");
  if (config.startsWith(u'/')) return withoutTrailingSlashes(config);
  return homeFolder() + QStringLiteral("/.config");
}

QString withTrailingSlash(const QString& folder) {
  return folder.endsWith(u'/') ? folder : folder + u'/';
}

// Without a slash, lastIndexOf gives -1 and the whole path is returned; a path ending in a slash
// gives "".
QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// Applies the same byte test as nativePath and never asks the file system, so 0 does not mean that
// the file exists. An empty path also gives 0.
int pathNameError(const QString& path) {
  return canNameFile(QFile::encodeName(path)) ? 0 : kBadFileName;
}

}  // namespace sonelka::platform
