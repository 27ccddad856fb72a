/*
 * Starts a dbus-daemon, reads the address it prints on standard output and hands out connections
 * to it.
 */
#include "support/session_bus.h"

namespace sonelka::testing {

bool SessionBus::start() {
  process_.start(QStringLiteral("dbus-daemon"),
                 {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--nopidfile"),
                  QStringLiteral("--print-address=1")});
  address_ = firstOutputLine(process_, 30000);
  if (address_.isEmpty()) return false;
  // Set only once an address has arrived, so a failed start leaves the variable as it was.
  pointedHere_.set("DBUS_SESSION_BUS_ADDRESS", address_);
  return true;
}

QDBusConnection SessionBus::otherClient(const QString& name) const {
  return QDBusConnection::connectToBus(address_, name);
}

}  // namespace sonelka::testing
