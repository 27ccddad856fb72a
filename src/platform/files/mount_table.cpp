/*
 * Picks the folder chooser's drives out of mount table text and finds which of them holds a path.
 * chooserDrives takes the table as an argument, normally what readSystemMountTable returned, and
 * its list is what driveOfPath searches. Mount points go through decodePath, so names that are not
 * UTF-8 survive.
 */
#include "platform/files/mount_table.h"

#include <algorithm>
#include <iterator>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"

namespace sonelka::platform {

namespace {

const QString kRoot = QStringLiteral("/");
const char16_t* const kMediaFolders[] = {u"/media", u"/mnt", u"/run/media"};

// The mount table writes a space, tab, newline or backslash in a path as "\" and three
// octal digits.
QByteArray unescapedField(QByteArrayView field) {
  QByteArray bytes;
  bytes.reserve(field.size());
  for (qsizetype i = 0; i < field.size(); ++i) {
    const auto isOctal = [&](qsizetype at) { return field[at] >= '0' && field[at] <= '7'; };
    // "\040" gives 0 * 64 + 4 * 8 + 0 = 32, a space. A backslash without three octal digits after
    // it is copied as it stands.
    if (field[i] == '\\' && i + 3 < field.size() && isOctal(i + 1) && isOctal(i + 2) && isOctal(i + 3)) {
      bytes.append(
          static_cast<char>((field[i + 1] - '0') * 64 + (field[i + 2] - '0') * 8 + (field[i + 3] - '0')));
      i += 3;
    } else {
      bytes.append(field[i]);
    }
  }
  return bytes;
}

bool isUnderMediaFolder(const QString& mountPoint) {
  return std::any_of(std::begin(kMediaFolders), std::end(kMediaFolders), [&](const char16_t* folder) {
    const QString media = QString::fromUtf16(folder);
    // The added slash keeps "/mnt2" from counting as being under "/mnt".
    return mountPoint == media || mountPoint.startsWith(media + u'/');
  });
}

bool isAtOrBelow(const QString& path, const QString& folder) {
  // Root needs its own test, because adding a slash to it would look for "//".
  if (folder == kRoot) return path.startsWith(kRoot);
  return path == folder || path.startsWith(folder + u'/');
}

}  // namespace

QByteArray readSystemMountTable() {
  return readFile(QStringLiteral("/proc/self/mounts")).value_or(QByteArray());
}

QStringList chooserDrives(const QByteArray& mountTable, const QString& home) {
  QStringList media;
  for (const QByteArray& line : mountTable.split('\n')) {
    const QList<QByteArray> fields = line.simplified().split(' ');
    if (fields.size() < 2) continue;
    // The mount point is the second field. It is unescaped only after the split, so a space in its
    // name cannot break the field in two.
    const QString mountPoint = decodePath(unescapedField(fields[1]));
    if (isUnderMediaFolder(mountPoint) && !media.contains(mountPoint)) media << mountPoint;
  }
  QStringList drives{kRoot};
  // An empty or relative home is left out, and a home of "/" is already in the list.
  if (home.startsWith(kRoot) && home != kRoot) drives << home;
  for (const QString& mountPoint : media) {
    if (!drives.contains(mountPoint)) drives << mountPoint;
  }
  return drives;
}

QString driveOfPath(const QStringList& drives, const QString& path) {
  QString best;
  for (const QString& drive : drives) {
    // With "/" and "/media/usb" as drives, "/media/usb/a" belongs to the longer one. The size test
    // also skips an empty drive.
    if (drive.size() > best.size() && isAtOrBelow(path, drive)) best = drive;
  }
  return best;
}

}  // namespace sonelka::platform
