#pragma once
// A private D-Bus session bus for the tests: a dbus-daemon of its own, pointed at by
// DBUS_SESSION_BUS_ADDRESS for this process. Start it before anything in the process
// touches the session bus: Qt keeps its first session connection.

#include <QDBusConnection>
#include <QProcess>
#include <QString>

#include "support/helper_process.h"

namespace sonelka::testing {

// Starts a session bus daemon in process; its address, or "" when it is not up within ms.
QString startBusDaemon(QProcess& process, int ms);

class SessionBus {
 public:
  SessionBus() = default;
  ~SessionBus() { stopHelper(process_); }
  SessionBus(const SessionBus&) = delete;
  SessionBus& operator=(const SessionBus&) = delete;

  // Starts the daemon and waits (30 s at most) for its address.
  bool start();
  QString address() const { return address_; }
  // A connection of its own, as another program on the bus would have.
  QDBusConnection otherClient(const QString& name) const;

 private:
  QProcess process_;
  QString address_;
  ScopedEnvironmentVariable pointedHere_;
};

}  // namespace sonelka::testing
