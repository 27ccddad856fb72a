#pragma once
// Who runs a desktop session's own programs (its bus, its input method, the program
// itself): the tester, or "nobody" when the tests run as root, as no desktop runs as root
// and the Japanese converter refuses to work for it.

#include <sys/types.h>

#include <QProcess>
#include <QString>

namespace sonelka::testing {

class DesktopUser {
 public:
  DesktopUser();
  // Whether a user could be found to run the session as; why not, when it could not.
  bool found() const { return problem_.isEmpty(); }
  QString problem() const { return problem_; }

  // Starts process as this user (a no-op when that is the tester).
  void runs(QProcess& process) const;
  // Hands path, and all it holds, to this user.
  bool owns(const QString& path) const;

 private:
  bool switches_ = false;
  uid_t uid_ = 0;
  gid_t gid_ = 0;
  QString problem_;
};

}  // namespace sonelka::testing
