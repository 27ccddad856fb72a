/*
 * Reads the start of a user's file and turns the outcome of replacing one into words for the user.
 * The identity taken while reading is what a later replaceUserFile hands to replaceKnownFile,
 * which can then tell that the path has come to name something else.
 */
#include "platform/files/user_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/files/safe_file.h"
#include "platform/files/unix_handles.h"

namespace sonelka::platform {

std::optional<FileHead> readUserFileHead(const QString& path, qint64 maxBytes) {
  const FdGuard fd(openRegularFile(path));
  struct stat info;
  // fstat asks the open descriptor, not the path, so the size belongs to the file being read even
  // if the path is replaced meanwhile.
  if (!fd.valid() || ::fstat(fd.get(), &info) != 0) return std::nullopt;
  FileHead head;
  head.size = info.st_size;
  head.identity = identityOf(fd.get(), path);
  head.bytes.resize(static_cast<qsizetype>(qMin<qint64>(info.st_size, maxBytes)));
  qsizetype used = 0;
  // One read may return fewer bytes than asked for, so reading goes on until the buffer is full or
  // the file ends.
  while (used < head.bytes.size()) {
    const ssize_t got =
        ::read(fd.get(), head.bytes.data() + used, static_cast<size_t>(head.bytes.size() - used));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return std::nullopt;
    if (got == 0) break;  // the file shrank meanwhile
    used += got;
  }
  head.bytes.truncate(used);
  return head;
}

QString replaceUserFile(const QString& path, const QByteArray& data, FileIdentity& identity) {
  switch (replaceKnownFile(path, data, identity)) {
    case KnownWrite::Written:
      return {};
    case KnownWrite::BecameLink:
      return QStringLiteral("読み込んだ後にリンクに置き換えられたため、上書きしません。");
    case KnownWrite::OtherFile:
      return QStringLiteral("読み込んだ後に別のファイルに置き換えられたため、上書きしません。");
    case KnownWrite::Failed:
      break;
  }
  // Relies on errno as replaceKnownFile left it, so no other call may come between.
  return fileErrorReason(errno);
}

QString fileErrorReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM:
      return QStringLiteral("書き込みが許可されていません。");
    case EROFS:
      return QStringLiteral("読み取り専用のファイルシステムです。");
    case ENOSPC:
    case EDQUOT:
      return QStringLiteral("ディスクの空きが足りません。");
    case ENOENT:
    case ENOTDIR:
      return QStringLiteral("フォルダが見つかりません。");
    case EFBIG:
      return QStringLiteral("ファイルが大きすぎます。");
    case EISDIR:
      return QStringLiteral("同じ名前のフォルダがあります。");
    case ENAMETOOLONG:
      return QStringLiteral("ファイル名が正しくありません。");
    case EINVAL:
      return QStringLiteral("通常のファイルではありません。");
    default:
      return QString::fromLocal8Bit(std::strerror(error));
  }
}

}  // namespace sonelka::platform
