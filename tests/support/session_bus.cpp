#include "support/session_bus.h"

namespace sonelka::testing {

namespace {
const char kAddressVariable[] = "DBUS_SESSION_BUS_ADDRESS";
}

SessionBus::~SessionBus() {
  if (process_.state() != QProcess::NotRunning) {
    process_.terminate();
    if (!process_.waitForFinished(3000)) process_.kill();
    process_.waitForFinished(3000);
  }
  if (!address_.isEmpty()) {
    if (hadAddress_) qputenv(kAddressVariable, oldAddress_);
    else qunsetenv(kAddressVariable);
  }
}

bool SessionBus::start() {
  process_.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--print-address=1")});
  if (!process_.waitForStarted(5000)) return false;
  QByteArray output;
  while (!output.contains('\n')) {
    if (!process_.waitForReadyRead(5000)) return false;
    output += process_.readAllStandardOutput();
  }
  address_ = QString::fromUtf8(output.left(output.indexOf('\n')).trimmed());
  hadAddress_ = qEnvironmentVariableIsSet(kAddressVariable);
  oldAddress_ = qgetenv(kAddressVariable);
  qputenv(kAddressVariable, address_.toUtf8());
  return !address_.isEmpty();
}

QDBusConnection SessionBus::otherClient(const QString& name) const {
  return QDBusConnection::connectToBus(address_, name);
}

}  // namespace sonelka::testing
