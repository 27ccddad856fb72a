#pragma once
// What the harness's own servers (the X server, the session bus) share: reading the
// address a server prints when it is up, stopping it, and pointing this process at it.

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <optional>

namespace sonelka::testing {

// The first line process prints, once it has started; "" when none comes within ms.
QString firstOutputLine(QProcess& process, int ms);

// SIGTERM, then SIGKILL when it has not ended within 3 s.
void stopHelper(QProcess& process);

// Sets an environment variable until destroyed, then puts the old value back.
class ScopedEnvironmentVariable {
 public:
  ScopedEnvironmentVariable() = default;
  ~ScopedEnvironmentVariable();
  ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
  ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;
  void set(const char* name, const QString& value);

 private:
  const char* name_ = nullptr;
  std::optional<QByteArray> old_;
};

}  // namespace sonelka::testing
