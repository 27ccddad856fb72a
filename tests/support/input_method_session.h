#pragma once
// A user's Japanese desktop on the private X display (x_display.h): a session bus of its
// own and an input method daemon, ibus or fcitx5, with mozc as its Japanese engine and
// switched on from the start, all run as the DesktopUser in a home folder of their own.
// The program started with environment() types through it.
//
// mozc starts its converter as a daemon that outlives the input method; the session
// adopts such orphans while it runs and ends them by their ids when it ends. Programs
// started with environment() are to be ended before it.

#include <QProcess>
#include <QProcessEnvironment>
#include <QSet>
#include <QString>

#include "support/desktop_user.h"

namespace sonelka::testing {

enum class InputMethod { IBus, Fcitx5 };

class InputMethodSession {
 public:
  InputMethodSession(InputMethod method, const DesktopUser& user, const QString& home);
  ~InputMethodSession();
  InputMethodSession(const InputMethodSession&) = delete;
  InputMethodSession& operator=(const InputMethodSession&) = delete;

  // The daemon this input method needs; "" when it is not installed.
  QString daemon() const;
  // Starts the bus and the daemon and waits until mozc is the engine; "" when it is,
  // else what did not come up.
  QString start();
  // What a program of this session runs with: its bus, home, runtime folder and the
  // toolkit's input method module.
  QProcessEnvironment environment() const;

 private:
  bool writeConfiguration() const;
  QString addressIBusWrote() const;
  bool mozcIsTheEngine();
  // Ends the daemon, the bus and every process they left, by their ids.
  void end();

  InputMethod method_;
  const DesktopUser& user_;
  QString home_;
  QProcess bus_;
  QProcess daemon_;
  QString busAddress_;
  QString ibusAddress_;
  QSet<qint64> childrenBefore_;
};

}  // namespace sonelka::testing
