/*
 * Runs a dbus-daemon as a child process and takes its address from the first line it prints.
 */
#include "support/session_bus.h"

namespace sonelka::testing {

QString startBusDaemon(QProcess& process, int ms) {
  process.start(QStringLiteral("dbus-daemon"),
                {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                 QStringLiteral("--print-address=1")});
  return firstOutputLine(process, ms);
}

bool SessionBus::start() {
  address_ = startBusDaemon(process_, 30000);
  if (address_.isEmpty()) return false;
  // Set only once the address is known, so a failed start leaves the variable as it was.
  pointedHere_.set("DBUS_SESSION_BUS_ADDRESS", address_);
  return true;
}

QDBusConnection SessionBus::otherClient(const QString& name) const {
  return QDBusConnection::connectToBus(address_, name);
}

}  // namespace sonelka::testing
