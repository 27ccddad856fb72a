/*
 * Waits on helper processes by blocking, ends them, and overrides an environment variable for a
 * scope.
 */
#include "support/helper_process.h"

namespace sonelka::testing {

QString firstOutputLine(QProcess& process, int ms) {
  if (!process.waitForStarted(ms)) return {};
  QByteArray output;
  // Output can arrive in pieces, so reads are joined until a newline shows up; text after it is
  // dropped.
  while (!output.contains('\n')) {
    if (!process.waitForReadyRead(ms)) return {};
    output += process.readAllStandardOutput();
  }
  return QString::fromUtf8(output.left(output.indexOf('\n')).trimmed());
}

void stopHelper(QProcess& process) {
  if (process.state() == QProcess::NotRunning) return;
  process.terminate();
  if (!process.waitForFinished(3000)) process.kill();
  process.waitForFinished(3000);
}

ScopedEnvironmentVariable::~ScopedEnvironmentVariable() {
  if (name_ == nullptr) return;
  if (old_)
    qputenv(name_, *old_);
  else
    qunsetenv(name_);
}

void ScopedEnvironmentVariable::set(const char* name, const QString& value) {
  // Only the first call saves, so setting the variable again cannot replace the value to restore.
  if (name_ == nullptr) {
    name_ = name;
    if (qEnvironmentVariableIsSet(name)) old_ = qgetenv(name);
  }
  qputenv(name, value.toUtf8());
}

}  // namespace sonelka::testing
