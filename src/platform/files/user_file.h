#pragma once
// The user's own files beside the tracks (companion texts and pictures): read only when
// they are regular files, so a FIFO or a device never blocks the program, and replaced
// whole through a temporary file so a crash or a full disk leaves the old file intact.

#include <QByteArray>
#include <QString>
#include <optional>

#include "platform/files/safe_file.h"

namespace sonelka::platform {

struct FileHead {
  QByteArray bytes;       // at most the bytes asked for, from the start of the file
  qint64 size = 0;        // the whole file's size
  FileIdentity identity;  // what the path named when it was read
};

// The first maxBytes of a regular file; nullopt when path is no regular file or cannot
// be read.
std::optional<FileHead> readUserFileHead(const QString& path, qint64 maxBytes);

// Replaces the file read as identity whole, as replaceKnownFile does (safe_file.h).
// Returns "" on success, else the reason in words for the user; the old file is then
// untouched.
QString replaceUserFile(const QString& path, const QByteArray& data, FileIdentity& identity);

// The reason in words for a failed file operation's errno.
QString fileErrorReason(int error);

}  // namespace sonelka::platform
