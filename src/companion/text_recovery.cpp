#include "companion/text_recovery.h"

#include <QDateTime>

#include "program/program.h"
#include "platform/file_system.h"

namespace sonelka {

namespace {

const QString kFolderName = QStringLiteral("recovered");
const QString kUnreportedName = QStringLiteral("unreported.txt");
const QString kLineEnd = QStringLiteral("\r\n");

QString recoveryFolder(const Program& program) { return program.DataFolder + kFolderName + u'/'; }

// A file name that stays one line and one path component whatever the track was called.
QString safeNamePart(QString name) {
  for (QChar& c : name)
    if (c.unicode() < 0x20 || c == u'/' || c == u'\x7f') c = u'_';
  return name;
}

QString baseNameOf(const Program& program) {
  const QString source = !program.CurrentTextPath.isEmpty() ? program.CurrentTextPath : program.CurrentWavePath;
  QString name = platform::fileNamePart(source);
  const qsizetype dot = name.lastIndexOf(u'.');
  if (dot > 0) name.truncate(dot);
  return name.isEmpty() ? QStringLiteral("text") : safeNamePart(name);
}

QStringList unreported(const Program& program) {
  const std::optional<QByteArray> list = platform::readFile(recoveryFolder(program) + kUnreportedName);
  if (!list) return {};
  QStringList paths = QString::fromUtf8(*list).split(kLineEnd);
  paths.removeAll(QString());
  return paths;
}

}  // namespace

QString KeepRecoveryCopy(Program& program, const QString& text) {
  const QString folder = recoveryFolder(program);
  if (!platform::makeFolder(folder)) return {};
  const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
  QString path = folder + stamp + u' ' + baseNameOf(program) + QStringLiteral(".txt");
  for (int n = 2; platform::pathExists(path); ++n)
    path = folder + stamp + u' ' + baseNameOf(program) + u'-' + QString::number(n) + QStringLiteral(".txt");
  QString content = text;
  content.replace(u'\n', kLineEnd);
  if (!platform::writeFileAtomic(path, content.toUtf8())) return {};
  const QStringList paths = unreported(program) << path;
  platform::writeFileAtomic(folder + kUnreportedName, (paths.join(kLineEnd) + kLineEnd).toUtf8());
  return path;
}

void ReportRecoveryCopies(Program& program) {
  const QStringList paths = unreported(program);
  if (paths.isEmpty()) return;
  program.dialogs().messageBox(
      QStringLiteral("前回の終了時に保存されていなかったテキストを、次の場所に残しました。\n\n") +
          paths.join(u'\n'),
      platform::MsgButtons::Ok, platform::MsgIcon::Information);
  platform::deleteFile(recoveryFolder(program) + kUnreportedName);
}

}  // namespace sonelka
