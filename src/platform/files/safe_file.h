#pragma once
// Whole files read and replaced so that nothing blocks, nothing is lost and nothing is
// written where the user did not mean it:
// - reads take regular files only; a FIFO, socket or device reads as missing;
// - a write goes to a temporary file of the program's own recognisable name beside its
//   target, then rename; a read-only target stays as it is (the write fails); a link
//   is followed and its target replaced in its own folder; stale temporaries of ours
//   are removed at the next write into that folder.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <climits>
#include <functional>
#include <optional>

namespace sonelka::platform {

// Opens path for reading when it is a regular file, without blocking on a FIFO or a
// device. Returns the descriptor (the caller closes it), or -1 with errno set: ENOENT
// when nothing is there or path cannot name a file, EINVAL for another kind of file.
int openRegularFile(const QString& path);

// The whole file, or nullopt when it cannot be read or is larger than maxBytes.
std::optional<QByteArray> readFile(const QString& path, qint64 maxBytes = 64 * 1024 * 1024);

// Hands each line of the file to take, decoded with the text codec line by line (a
// program-written line is UTF-8, an old one CP932), until take returns false, the file
// ends or maxBytes have been read. A line longer than maxLineBytes is skipped without
// being held, and so is a line holding a hole of a sparse file, which is not read. CR LF,
// lone CR and lone LF each end a line. False when it cannot be read.
bool readLines(const QString& path, qsizetype maxLineBytes, qint64 maxBytes,
               const std::function<bool(const QString& line)>& take);

// Replaces path with data as described above; readers see the old file or the new one,
// never half of one. Returns true on success; on failure path is untouched, no
// temporary file is left and errno tells why (EACCES for a read-only target).
bool writeFileAtomic(const QString& path, const QByteArray& data);

// writeFileAtomic with beforeRename run once data is safely in the temporary, before it
// takes path's place: what is noted there (where the file will be) is never ahead of a
// file that a kill could lose, as a stale temporary is found again.
bool writeFileAtomic(const QString& path, const QByteArray& data, const std::function<void()>& beforeRename);

// The longest name whose temporary holds it whole, so that a stale one tells its name.
inline constexpr int kLongestNameKeptInTemporaries = NAME_MAX - 27;

// The temporaries of ours a write cut short (their writer gone) left in folder, each put
// in the place of the file it was written for, unless something has that name now; their
// new paths. What a killed writer had written is not lost.
QStringList rescueStaleTemporaries(const QString& folder);

// The same for the entry name of the folder open as folderFd; here a link is neither
// followed nor replaced (the write fails), for trees where links are foreign.
bool replaceFileAt(int folderFd, const QByteArray& name, const QByteArray& data);

// What a path named when a file was read through it, so that a later write replaces
// that file and no other: whether the path was a link, and the file it led to.
struct FileIdentity {
  bool exists = false;  // false: nothing was there (a file yet to be made)
  bool viaLink = false;
  quint64 device = 0;
  quint64 inode = 0;
};

// The identity of the file open as fd, opened through path.
FileIdentity identityOf(int fd, const QString& path);

enum class KnownWrite {
  Written,
  Failed,      // errno tells why
  BecameLink,  // path is a link now, and was none
  OtherFile,   // path leads to another file now, or the file a link led to is gone
};

// writeFileAtomic for a file read as identity, refused when path no longer names that
// file the way it did: anyone who can write its folder could otherwise plant a link
// there and have the write replace a file of the user's. A plain file that is gone is
// made again. On success identity becomes the new file's.
KnownWrite replaceKnownFile(const QString& path, const QByteArray& data, FileIdentity& identity);

// A write beyond the file size limit then fails with EFBIG instead of ending the
// program with SIGXFSZ. For the whole process; called once at start.
void ignoreFileSizeSignal();

}  // namespace sonelka::platform
