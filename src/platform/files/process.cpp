#include "platform/files/process.h"

#include <QProcess>

namespace sonelka::platform {

int runShellScript(const QString& scriptPath) {
  QProcess process;
  process.setProcessChannelMode(QProcess::ForwardedChannels);
  process.start(QStringLiteral("/bin/sh"), {scriptPath});
  if (!process.waitForStarted(-1)) return -1;
  process.waitForFinished(-1);
  if (process.exitStatus() != QProcess::NormalExit) return -1;
  return process.exitCode();
}

QString shellQuote(const QString& text) {
  QString quoted = text;
  quoted.replace(u'\'', QStringLiteral("'\\''"));
  return u'\'' + quoted + u'\'';
}

}  // namespace sonelka::platform
