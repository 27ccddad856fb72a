#include "companion/text_recovery.h"

#include <QDateTime>
#include <cerrno>
#include <climits>
#include <cstdio>

#include "platform/files/file_system.h"
#include "platform/files/native_path.h"
#include "platform/files/program_facts.h"
#include "platform/files/user_file.h"
#include "program/program.h"

namespace sonelka {

namespace {

const QString kFolderName = QStringLiteral("recovered");
const QString kUnreportedName = QStringLiteral("unreported.txt");
// Beside the folder, not in it: the folder may be what could not be written.
const QString kUnwrittenName = QStringLiteral("unrecovered.txt");
const QString kLineEnd = QStringLiteral("\r\n");
const QString kExtension = QStringLiteral(".txt");

QString recoveryFolder(const Program& program) { return program.DataFolder + kFolderName + u'/'; }

// A file name that stays one line and one path component whatever the track was called.
QString safeNamePart(QString name) {
  for (QChar& c : name)
    if (c.unicode() < 0x20 || c == u'/' || c == u'\x7f') c = u'_';
  return name;
}

QString sourceOf(const Program& program) {
  return !program.CurrentTextPath.isEmpty() ? program.CurrentTextPath : program.CurrentWavePath;
}

QString baseNameOf(const Program& program) {
  QString name = platform::fileNamePart(sourceOf(program));
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot > 0) name.truncate(dot);
  return name.isEmpty() ? QStringLiteral("text") : safeNamePart(name);
}

// "stamp base[-n].txt", the base cut at a character so the name fits in one path
// component however long the track's name is, and its temporary still holds it whole.
QString copyName(const QString& stamp, QString base, int n) {
  const QString tail = (n > 1 ? u'-' + QString::number(n) : QString()) + kExtension;
  const auto name = [&] { return stamp + u' ' + base + tail; };
  while (platform::encodePath(name()).size() > platform::kLongestNameKeptInTemporaries && !base.isEmpty()) {
    base.chop(base.size() >= 2 && base.back().isLowSurrogate() ? 2 : 1);
  }
  return name();
}

QStringList linesOf(const QString& path) {
  const std::optional<QByteArray> list = platform::readFile(path);
  if (!list) return {};
  QStringList lines = QString::fromUtf8(*list).split(kLineEnd);
  lines.removeAll(QString());
  return lines;
}

bool appendLine(const QString& path, const QString& line) {
  const QStringList lines = linesOf(path) << line;
  return platform::writeFileAtomic(path, (lines.join(kLineEnd) + kLineEnd).toUtf8());
}

// The copy's path, or "" with errno telling why it could not be written. The copy is
// noted before it takes its name: a kill after that leaves it in a temporary the next
// start finds.
QString writeCopy(Program& program, const QByteArray& bytes) {
  const QString folder = recoveryFolder(program);
  if (!platform::makeFolder(folder)) return {};
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  const QString base = baseNameOf(program);
  QString path = folder + copyName(stamp, base, 1);
  for (int n = 2; platform::pathExists(path); ++n) path = folder + copyName(stamp, base, n);
  const auto note = [&] { appendLine(folder + kUnreportedName, path); };
  if (!platform::writeFileAtomic(path, bytes, note)) return {};
  return path;
}

}  // namespace

QString KeepRecoveryCopy(Program& program, const QByteArray& bytes) {
  const QString path = writeCopy(program, bytes);
  const int error = errno;
  if (!path.isEmpty()) return path;
  // Nobody is there to see a box: say it where the desktop keeps a program's output,
  // and again when the user next starts the program.
  const QString what = platform::displayPath(sourceOf(program)) + QStringLiteral("（") +
                       platform::fileErrorReason(error) + QStringLiteral("）");
  const QString line = platform::programTitle() +
                       QStringLiteral(": 保存されていなかったテキストを残せませんでした: ") + what + u'\n';
  std::fputs(line.toLocal8Bit().constData(), stderr);
  appendLine(program.DataFolder + kUnwrittenName, what);
  return {};
}

void ReportRecoveryCopies(Program& program) {
  // A kill while a copy was written leaves it in a temporary: it takes its name now.
  const QStringList rescued = platform::rescueStaleTemporaries(recoveryFolder(program));
  QStringList copies = linesOf(recoveryFolder(program) + kUnreportedName);
  for (const QString& copy : rescued) {
    if (copy != recoveryFolder(program) + kUnreportedName && !copies.contains(copy)) copies << copy;
  }
  // Noted, but not yet written out when the program was killed.
  copies.removeIf([](const QString& copy) { return !platform::isFile(copy); });
  // Kept for the next start, should nobody read this one.
  if (!rescued.isEmpty())
    platform::writeFileAtomic(recoveryFolder(program) + kUnreportedName,
                              (copies.join(kLineEnd) + kLineEnd).toUtf8());
  const QStringList lost = linesOf(program.DataFolder + kUnwrittenName);
  if (copies.isEmpty() && lost.isEmpty()) return;
  QStringList parts;
  if (!copies.isEmpty())
    parts << QStringLiteral("前回の終了時に保存されていなかったテキストを、次の場所に残しました。\n\n") +
                 copies.join(u'\n');
  if (!lost.isEmpty())
    parts << QStringLiteral("前回の終了時に保存されていなかった次のテキストは、残せませんでした。\n\n") +
                 lost.join(u'\n');
  program.dialogs().messageBox(parts.join(QStringLiteral("\n\n")), platform::MsgButtons::Ok,
                               lost.isEmpty() ? platform::MsgIcon::Information : platform::MsgIcon::Warning);
  // Closed by the desktop ending the program, the box was not read: it comes again.
  if (program.Unattended) return;
  platform::deleteFile(recoveryFolder(program) + kUnreportedName);
  platform::deleteFile(program.DataFolder + kUnwrittenName);
}

}  // namespace sonelka
