/*
 * Picks the account once, at construction, and gives child processes and files to it only when the
 * tests run as root.
 */
#include "support/desktop_user.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include <QDirIterator>
#include <QFile>

namespace sonelka::testing {

DesktopUser::DesktopUser() {
  uid_ = ::geteuid();
  gid_ = ::getegid();
  if (uid_ != 0) return;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr || nobody->pw_uid == 0) {
    problem_ = QStringLiteral("the tests run as root and there is no user \"nobody\" to run a desktop as");
    return;
  }
  switches_ = true;
  uid_ = nobody->pw_uid;
  gid_ = nobody->pw_gid;
}

void DesktopUser::runs(QProcess& process) const {
  if (!switches_) return;
  const uid_t uid = uid_;
  const gid_t gid = gid_;
  // Runs in the child before exec. Groups are dropped first and the user id last, since after
  // setuid the others would be refused.
  process.setChildProcessModifier([uid, gid] {
    if (::setgroups(0, nullptr) != 0 || ::setgid(gid) != 0 || ::setuid(uid) != 0) ::_exit(127);
  });
}

bool DesktopUser::owns(const QString& path) const {
  if (!switches_) return true;
  bool all = ::lchown(QFile::encodeName(path).constData(), uid_, gid_) == 0;
  QDirIterator inside(path, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
  // lchown stands before && all, so an earlier failure still lets the remaining entries be handed
  // over; links themselves change owner, not their targets.
  while (inside.hasNext())
    all = ::lchown(QFile::encodeName(inside.next()).constData(), uid_, gid_) == 0 && all;
  return all;
}

}  // namespace sonelka::testing
