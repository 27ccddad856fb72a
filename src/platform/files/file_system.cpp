/*
 * Answers questions about files and folders, and changes them, through POSIX calls. Paths go
 * through kernelPath on the way to the kernel, and names come back through decodePath; a path
 * kernelPath refuses becomes the function's failure value before any system call. Listings read a
 * folder once, testing the name against prepared patterns before the entry type. No state is kept
 * between calls, so an answer can be outdated as soon as another process changes the disk.
 */
#include "platform/files/file_system.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QList>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/files/native_path.h"
#include "platform/files/unix_handles.h"

namespace sonelka::platform {

namespace {

constexpr int kBadFileName = 52;

// Follows links, so one that leads nowhere counts as missing. So does a path that cannot be
// examined, for example because a parent folder denies access.
bool statPath(const QString& path, struct stat& info) {
  const std::optional<QByteArray> native = kernelPath(path);
  return native && ::stat(native->constData(), &info) == 0;
}

// "*" matches any run of characters, "?" any one; the last "*" is backtracked to, which
// keeps the match linear for the patterns the program uses.
bool wildcardMatch(const char32_t* pattern, qsizetype patternSize, const char32_t* name, qsizetype nameSize) {
  // starAt is the last "*" seen, resumeAt the place in the name where its run currently ends. For
  // "a*c" on "abcc", the star first takes "b", then "c" matches too early with one character left,
  // so the star is stretched to "bc" and the last "c" completes the match.
  qsizetype p = 0, n = 0, starAt = -1, resumeAt = 0;
  while (n < nameSize) {
    // Tested before the literal comparison, or a "*" in the name itself would use up the pattern's
    // star as an ordinary character.
    if (p < patternSize && pattern[p] == U'*') {
      starAt = p++;
      resumeAt = n;
    } else if (p < patternSize && (pattern[p] == U'?' || pattern[p] == name[n])) {
      ++p;
      ++n;
    } else if (starAt >= 0) {
      // Gives the last star one more character and retries what follows it. Earlier stars need no
      // retry, since the last one can absorb whatever they could.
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
  // A code point takes at least one byte, so this limit also keeps the writes within out.
  if (name.size() > NAME_MAX) return false;
  for (qsizetype i = 0; i < name.size();) {
    char32_t code = 0;
    const int length = utf8SequenceAt(name, i, code);
    if (length == 0) return false;
    // Both branches give one code point for one, so folding cannot outgrow the buffer.
    out[size++] =
        code < 0x80 ? ((code >= 'A' && code <= 'Z') ? code + ('a' - 'A') : code) : QChar::toCaseFolded(code);
    i += length;
  }
  return true;
}

// Code points rather than UTF-16 units let "?" match a character outside the basic plane as one,
// not as two surrogates.
std::u32string foldedCodePoints(const QString& text) {
  const QList<uint> codes = text.toCaseFolded().toUcs4();
  return std::u32string(codes.begin(), codes.end());
}

// Wildcards prepared once for many names. A name is folded once, code point by code
// point without building a QString; only a name that is no valid UTF-8 is decoded.
class Wildcards {
 public:
  explicit Wildcards(const QStringList& patterns) {
    for (const QString& pattern : patterns) folded_.push_back(foldedCodePoints(pattern));
  }

  bool matchAny(QByteArrayView nativeName) const {
    char32_t buffer[NAME_MAX];
    qsizetype size = 0;
    // On failure the buffer may be partly filled; it is ignored and the name is folded again from
    // its decoded text.
    if (foldUtf8Name(nativeName, buffer, size)) return matchAny(buffer, size);
    const std::u32string name = foldedCodePoints(decodePath(nativeName));
    return matchAny(name.data(), name.size());
  }

 private:
  // One matching pattern is enough; with no patterns, no name matches.
  bool matchAny(const char32_t* name, qsizetype size) const {
    for (const std::u32string& pattern : folded_) {
      if (wildcardMatch(pattern.data(), pattern.size(), name, size)) return true;
    }
    return false;
  }

  std::vector<std::u32string> folded_;
};

// Whether the entry is something other than a folder; links are followed, and a link
// that leads nowhere counts as no file at all (isFile says the same of it).
bool isNonFolderEntry(DIR* dir, const dirent* entry) {
  // d_type usually settles the matter without a system call. Links and entries whose type the file
  // system does not report need the stat below.
  if (entry->d_type == DT_DIR) return false;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return true;
  struct stat info;
  // Looked up relative to the open folder, so no full path has to be built; flag 0 makes fstatat
  // follow links.
  return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && !S_ISDIR(info.st_mode);
}

// Whether the entry is a folder or a link to one.
bool isFolderEntry(DIR* dir, const dirent* entry) {
  if (entry->d_type == DT_DIR) return true;
  if (entry->d_type != DT_UNKNOWN && entry->d_type != DT_LNK) return false;
  struct stat info;
  // Not the plain opposite of isNonFolderEntry: when fstatat fails both are false, so a dangling
  // link appears in neither listing.
  return ::fstatat(::dirfd(dir), entry->d_name, &info, 0) == 0 && S_ISDIR(info.st_mode);
}

QString environmentPath(const char* name) { return decodePath(qgetenv(name)); }

// The size test keeps the root: "/tmp//" becomes "/tmp", but "/" stays "/".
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

bool isFile(const QString& path) {
  struct stat info;
  return statPath(path, info) && !S_ISDIR(info.st_mode);
}

bool isRegularFile(const QString& path) {
  struct stat info;
  return statPath(path, info) && S_ISREG(info.st_mode);
}

bool isSameFile(const QString& one, const QString& other) {
  struct stat first, second;
  // Inode numbers are unique only within one device, so both must agree. Two hard links to one
  // file count as the same.
  return statPath(one, first) && statPath(other, second) && first.st_dev == second.st_dev &&
         first.st_ino == second.st_ino;
}

std::optional<QStringList> listFiles(const QString& folder, const QString& wildcard) {
  return listFiles(folder, QStringList{wildcard});
}

std::optional<QStringList> listFiles(const QString& folder, const QStringList& wildcards) {
  const std::optional<QByteArray> native = kernelPath(folder);
  if (!native) return std::nullopt;
  const DirGuard dir(*native);
  if (dir.get() == nullptr) return std::nullopt;
  const Wildcards patterns(wildcards);
  QStringList names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    // A view into the entry, which the next readdir may overwrite; it must not be kept beyond this
    // pass.
    const QByteArrayView name(entry->d_name);
    // The name goes first because the type test may cost a system call.
    if (patterns.matchAny(name) && isNonFolderEntry(dir.get(), entry)) {
      names.append(decodePath(name));
    }
  }
  return names;
}

std::optional<QStringList> listFolders(const QString& folder) {
  const std::optional<QByteArray> native = kernelPath(folder);
  if (!native) return std::nullopt;
  const DirGuard dir(*native);
  if (dir.get() == nullptr) return std::nullopt;
  QStringList names;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    if (isFolderEntry(dir.get(), entry)) names.append(decodePath(entry->d_name));
  }
  return names;
}

int countEntries(const QString& folder) {
  const std::optional<QByteArray> native = kernelPath(folder);
  if (!native) return 0;
  const DirGuard dir(*native);
  return dir.get() == nullptr ? 0 : countDirEntries(dir.get());
}

bool makeFolder(const QString& path) {
  const std::optional<QByteArray> native = kernelPath(path);
  if (!native) return false;
  // The umask narrows the mode. EEXIST is a success only if a folder is there, which also covers
  // another process creating it first; errno must be read before isFolder makes its own call.
  return ::mkdir(native->constData(), 0777) == 0 || (errno == EEXIST && isFolder(path));
}

bool makeFolderTree(const QString& path) {
  if (isFolder(path)) return true;
  const qsizetype slash = path.lastIndexOf(u'/');
  // Parents come first: for "/a/b/c" with only "/a" present, the recursion stops at "/a", then "b"
  // and "c" are made on the way back. A slash at 0 or none at all leaves no parent to make.
  if (slash > 0 && !makeFolderTree(path.left(slash))) return false;
  return makeFolder(path);
}

bool removeEmptyFolder(const QString& path) {
  const std::optional<QByteArray> native = kernelPath(path);
  return native && ::rmdir(native->constData()) == 0;
}

bool deleteFile(const QString& path) {
  const std::optional<QByteArray> native = kernelPath(path);
  // unlink removes a link itself, not the file it points to.
  return native && ::unlink(native->constData()) == 0;
}

bool createEmptyFile(const QString& path) {
  const std::optional<QByteArray> native = kernelPath(path);
  if (!native) return false;
  // O_NONBLOCK makes opening a FIFO that has no reader fail at once instead of waiting for one.
  FdGuard fd(::open(native->constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666));
  return fd.get() >= 0 && fd.close();
}

QString resolveCaseInsensitive(const QString& path) {
  // An exact match returns here, before the folder is read.
  if (pathExists(path)) return path;
  const qsizetype slash = path.lastIndexOf(u'/');
  const QString name = path.mid(slash + 1);
  if (name.isEmpty()) return {};
  // Keeps its slash so that a found name can simply be appended. For a bare name it stays empty,
  // and "." is used only for reading, so the result is bare too.
  const QString folder = slash < 0 ? QString() : path.left(slash + 1);
  const std::optional<QByteArray> native = kernelPath(folder.isEmpty() ? QStringLiteral(".") : folder);
  if (!native) return {};
  const DirGuard dir(*native);
  if (dir.get() == nullptr) return {};
  // Of several spellings the first in sorted order wins, whatever order readdir gives.
  QString best;
  while (const dirent* entry = ::readdir(dir.get())) {
    if (isDotOrDotDot(entry->d_name)) continue;
    // With "README.txt" and "Readme.txt" on disk, "readme.TXT" gives "README.txt", because "E"
    // sorts before "e".
    const QString candidate = decodePath(entry->d_name);
    // A link that leads nowhere names nothing, as for pathExists.
    if (candidate.compare(name, Qt::CaseInsensitive) == 0 && (best.isEmpty() || candidate < best) &&
        pathExists(folder + candidate)) {
      best = candidate;
    }
  }
  return best.isEmpty() ? QString() : folder + best;
}

QString currentDirectory() {
  QByteArray folder(PATH_MAX, '\0');
  if (::getcwd(folder.data(), static_cast<size_t>(folder.size())) == nullptr) return QDir::currentPath();
  // The pointer, not the array, is passed so that the text ends at the first NUL instead of
  // including the padding.
  return decodePath(folder.constData());
}

QString executableFolder() {
  QByteArray target(PATH_MAX, '\0');
  const ssize_t size = ::readlink("/proc/self/exe", target.data(), static_cast<size_t>(target.size()));
  // readlink cuts a long target without an error, so a completely filled buffer may hold only part
  // of the path and is refused.
  if (size <= 0 || size >= target.size()) return {};
  target.truncate(size);
  const QString exe = decodePath(target);
  const qsizetype slash = exe.lastIndexOf(u'/');
  // For a program directly in the root, the part before the slash would be empty.
  return slash <= 0 ? QStringLiteral("/") : exe.left(slash);
}

QString tempFolder() {
  for (const char* name : {"TEMP", "TMPDIR"}) {
    const QString value = environmentPath(name);
    // A variable set to nothing counts as unset.
    if (!value.isEmpty()) return withoutTrailingSlashes(value);
  }
  return QStringLiteral("/tmp");
}

QString homeFolder() {
  const QString home = environmentPath("HOME");
  if (!home.isEmpty()) return withoutTrailingSlashes(home);
  const passwd* user = ::getpwuid(::getuid());
  // The record sits in storage that a later password lookup may overwrite, so its path is decoded
  // at once.
  return user != nullptr && user->pw_dir != nullptr ? decodePath(user->pw_dir) : QStringLiteral("/");
}

QString appDataFolder() {
  // A relative XDG_CONFIG_HOME is invalid and ignored, as the XDG rules say.
  const QString config = environmentPath("XDG_CONFIG_HOME");
  if (config.startsWith(u'/')) return withoutTrailingSlashes(config);
  return homeFolder() + QStringLiteral("/.config");
}

// An empty folder becomes "/", the root, not the current directory.
QString withTrailingSlash(const QString& folder) { return folder.endsWith(u'/') ? folder : folder + u'/'; }

// Without a slash, lastIndexOf gives -1 and mid starts at 0; a path ending in "/" gives an empty
// name.
QString fileNamePart(const QString& path) { return path.mid(path.lastIndexOf(u'/') + 1); }

// An empty path gives 0 without being put to kernelPath.
int pathNameError(const QString& path) { return path.isEmpty() || kernelPath(path) ? 0 : kBadFileName; }

}  // namespace sonelka::platform
