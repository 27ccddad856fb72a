#pragma once
// One running copy per user. The first start holds a lock in the user's runtime folder for
// as long as it runs and listens on a local socket beside it; a later start finds the lock
// held, hands its arguments to that copy and ends, so two copies never overwrite each
// other's settings at exit. A socket is removed only when no live process holds the lock
// (a crashed run left it).
//
// UI thread only. claim() blocks for at most answerWait on a copy that does not answer.
// What arrives on the socket is outside input: each client may send one frame of at most
// kLargestMessage bytes within a few seconds, and only a few clients are heard at once.

#include <sys/types.h>

#include <QObject>
#include <QStringList>
#include <chrono>
#include <memory>

#include "platform/files/unix_handles.h"

class QDeadlineTimer;
class QSocketNotifier;

namespace sonelka::platform {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  static constexpr qsizetype kLargestMessage = 1 << 20;
  static constexpr std::chrono::milliseconds kAnswerWait{10000};

  // socketPath: where the copies meet; "" turns the rule off (every start is first).
  explicit SingleInstance(QString socketPath, std::chrono::milliseconds answerWait = kAnswerWait,
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Role {
    First,     // this start runs; later starts talk to it
    Handed,    // a running copy took the message: this start should end
    NoAnswer,  // a running copy holds the lock but did not answer in time
    TooLarge,  // a running copy holds the lock, and the message is over kLargestMessage
  };
  Role claim(const QStringList& message);

  // The user's meeting place: "sonelka.socket" in the runtime folder, "" without one.
  static QString defaultSocketPath();

 signals:
  // A later start's message, after this copy answered it.
  void messageReceived(const QStringList& message);

 private:
  class Client;
  enum class HandOver { Taken, Unanswered, Unreachable };
  HandOver handTo(const QByteArray& framed, const QDeadlineTimer& deadline);
  void listen(bool replaceLeftover);
  void takeConnection(int descriptor);
  void readFrom(Client& client);

  QString socketPath_;
  std::chrono::milliseconds answerWait_;
  FdGuard lock_;
  FdGuard listener_;
  std::unique_ptr<QSocketNotifier> listening_;
  dev_t socketDevice_ = 0;  // the socket file this copy put in place
  ino_t socketInode_ = 0;
  int clients_ = 0;
};

}  // namespace sonelka::platform
