#include "platform/desktop/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/files/native_path.h"

namespace sonelka::platform {

namespace {

constexpr char kTaken = 'y';
constexpr qsizetype kLengthSize = 4;
constexpr qsizetype kLargestFrame = kLengthSize + SingleInstance::kLargestMessage;
// A start sends its one frame at once; a client still short of it by then is dropped.
constexpr int kClientDeadlineMs = 5000;
// Starts at the same moment are few; more clients than this wait until one is done.
constexpr int kMostClients = 8;
constexpr unsigned long kRetryPauseMs = 50;

// Only a process of this user may hand over paths, and only to a copy of this user.
bool peerIsThisUser(int fd) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0) return false;
  return credentials.uid == getuid();
}

// The lock, opened without blocking whatever holds its name: only a regular file can be a
// lock of ours. Anything else there (a FIFO, a link) is no running copy's and is replaced.
FdGuard openLock(const QString& path) {
  const std::optional<QByteArray> native = kernelPath(path);
  if (!native) return FdGuard();
  for (int attempt = 0; attempt < 2; ++attempt) {
    FdGuard fd(
        ::open(native->constData(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600));
    struct stat status {};
    if (fd.valid() && ::fstat(fd.get(), &status) == 0 && S_ISREG(status.st_mode)) return fd;
    if (::unlink(native->constData()) != 0) break;
  }
  return FdGuard();
}

QByteArray frame(const QStringList& message) {
  QByteArray body;
  QDataStream bodyOut(&body, QIODevice::WriteOnly);
  bodyOut << message;
  QByteArray framed;
  QDataStream out(&framed, QIODevice::WriteOnly);
  out << static_cast<quint32>(body.size());
  framed.append(body);
  return framed;
}

quint32 bigEndianAt(QByteArrayView bytes, qsizetype at) { return qFromBigEndian<quint32>(bytes.data() + at); }

// A string list as QDataStream writes it, read without trusting a single count in it.
bool decodeList(QByteArrayView body, QStringList& list) {
  if (body.size() < kLengthSize) return false;
  const quint32 count = bigEndianAt(body, 0);
  qsizetype at = kLengthSize;
  // Every entry takes at least its own length field.
  if (count > static_cast<quint64>(body.size() - at) / kLengthSize) return false;
  list.reserve(count);
  for (quint32 i = 0; i < count; ++i) {
    if (body.size() - at < kLengthSize) return false;
    const quint32 bytes = bigEndianAt(body, at);
    at += kLengthSize;
    if (bytes == 0xffffffff) {
      list << QString();
      continue;
    }
    if (bytes % 2 != 0 || bytes > static_cast<quint64>(body.size() - at)) return false;
    QString text(bytes / 2, Qt::Uninitialized);
    qFromBigEndian<char16_t>(body.data() + at, bytes / 2, text.data());
    at += bytes;
    list << text;
  }
  return at == body.size();
}

enum class Received { Partial, Whole, Malformed };

Received unframe(QByteArrayView buffer, QStringList& message) {
  if (buffer.size() < kLengthSize) return Received::Partial;
  const quint32 length = bigEndianAt(buffer, 0);
  if (length > SingleInstance::kLargestMessage) return Received::Malformed;
  const qsizetype whole = kLengthSize + length;
  if (buffer.size() < whole) return Received::Partial;
  // A start sends one frame and waits for the answer: more is no start of ours.
  if (buffer.size() > whole) return Received::Malformed;
  return decodeList(buffer.sliced(kLengthSize), message) ? Received::Whole : Received::Malformed;
}

int remainingMs(const QDeadlineTimer& deadline) {
  return static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 0, INT_MAX));
}

std::optional<sockaddr_un> addressOf(const QByteArray& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (path.isEmpty() || static_cast<size_t>(path.size()) >= sizeof address.sun_path) return std::nullopt;
  std::memcpy(address.sun_path, path.constData(), static_cast<size_t>(path.size()));
  return address;
}

// Waits until fd is ready for events or the deadline passes; false when it passed.
bool waitFor(int fd, short events, const QDeadlineTimer& deadline) {
  for (;;) {
    pollfd watched{fd, events, 0};
    const int ready = ::poll(&watched, 1, remainingMs(deadline));
    if (ready > 0) return true;
    if (ready == 0 || errno != EINTR) return false;
  }
}

}  // namespace

// A later start's connection: at most one frame read, answered once, dropped at its
// deadline. Owned by the SingleInstance as a child.
class SingleInstance::Client : public QObject {
 public:
  Client(int fd, SingleInstance& owner)
      : QObject(&owner), fd_(fd), notifier_(fd, QSocketNotifier::Read, this) {
    connect(&notifier_, &QSocketNotifier::activated, &owner, [this, &owner] { owner.readFrom(*this); });
    QTimer::singleShot(kClientDeadlineMs, this, [this] { drop(); });
  }
  int fd() const { return fd_.get(); }
  QByteArray& buffer() { return buffer_; }
  void drop() {
    notifier_.setEnabled(false);
    fd_.close();
    deleteLater();
  }

 private:
  FdGuard fd_;
  QSocketNotifier notifier_;
  QByteArray buffer_;
};

SingleInstance::SingleInstance(QString socketPath, std::chrono::milliseconds answerWait, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)), answerWait_(answerWait) {}

// The socket file goes with the copy that made it, and only if it is still that file.
SingleInstance::~SingleInstance() {
  if (!listener_.valid()) return;
  listening_.reset();
  const std::optional<QByteArray> native = kernelPath(socketPath_);
  struct stat status {};
  if (native && ::lstat(native->constData(), &status) == 0 && status.st_dev == socketDevice_ &&
      status.st_ino == socketInode_)
    ::unlink(native->constData());
}

QString SingleInstance::defaultSocketPath() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) return {};
  return QDir(runtime).filePath(QStringLiteral("sonelka.socket"));
}

SingleInstance::Role SingleInstance::claim(const QStringList& message) {
  if (socketPath_.isEmpty()) return Role::First;
  const QByteArray framed = frame(message);
  const QDeadlineTimer deadline(answerWait_);
  for (;;) {
    // Two starts at once must not both become first; the lock is held for the whole run.
    lock_ = openLock(socketPath_ + QStringLiteral(".lock"));
    if (lock_.valid() && ::flock(lock_.get(), LOCK_EX | LOCK_NB) == 0) {
      // Nobody alive holds the lock: a socket left at our place is a crashed run's.
      listen(true);
      return Role::First;
    }
    const bool heldByAnother = lock_.valid() && errno == EWOULDBLOCK;
    lock_.close();
    if (!heldByAnother) break;
    if (framed.size() > kLargestFrame) return Role::TooLarge;
    // The copy may be starting, busy, or ending (then the lock comes free): wait for it
    // rather than run beside it.
    switch (handTo(framed, deadline)) {
      case HandOver::Taken:
        return Role::Handed;
      case HandOver::Unanswered:
        return Role::NoAnswer;
      case HandOver::Unreachable:
        break;
    }
    if (deadline.hasExpired()) return Role::NoAnswer;
    QThread::msleep(kRetryPauseMs);
  }
  // Without a lock to go by, one try, and nothing found at the socket's place is removed.
  if (framed.size() <= kLargestFrame && handTo(framed, deadline) == HandOver::Taken) return Role::Handed;
  listen(false);
  return Role::First;
}

SingleInstance::HandOver SingleInstance::handTo(const QByteArray& framed, const QDeadlineTimer& deadline) {
  const std::optional<QByteArray> native = kernelPath(socketPath_);
  const std::optional<sockaddr_un> address = native ? addressOf(*native) : std::nullopt;
  if (!address) return HandOver::Unreachable;
  const FdGuard fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  if (!fd.valid()) return HandOver::Unreachable;
  // A full backlog refuses with EAGAIN for the moment: the copy takes its connections
  // from its event loop.
  while (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) != 0) {
    if (errno == EISCONN) break;
    if ((errno != EAGAIN && errno != EINTR) || deadline.hasExpired()) return HandOver::Unreachable;
    QThread::msleep(5);
  }
  if (!peerIsThisUser(fd.get())) return HandOver::Unanswered;
  for (qsizetype at = 0; at < framed.size();) {
    const ssize_t sent =
        ::send(fd.get(), framed.constData() + at, static_cast<size_t>(framed.size() - at), MSG_NOSIGNAL);
    if (sent > 0) {
      at += sent;
    } else if (sent < 0 && errno != EAGAIN && errno != EINTR) {
      return HandOver::Unreachable;  // dropped: the copy was hearing others, or is ending
    } else if (!waitFor(fd.get(), POLLOUT, deadline)) {
      return HandOver::Unanswered;
    }
  }
  for (;;) {
    char answer = 0;
    const ssize_t got = ::recv(fd.get(), &answer, 1, 0);
    if (got == 1) return answer == kTaken ? HandOver::Taken : HandOver::Unanswered;
    if (got == 0 || (errno != EAGAIN && errno != EINTR)) return HandOver::Unreachable;
    if (!waitFor(fd.get(), POLLIN, deadline)) return HandOver::Unanswered;
  }
}

// Bound in a folder of its own and only then put in its place, so that the socket is
// never reachable before it is the user's alone.
void SingleInstance::listen(bool replaceLeftover) {
  const std::optional<QByteArray> native = kernelPath(socketPath_);
  if (!native) return;
  const qsizetype slash = native->lastIndexOf('/');
  QByteArray folder = (slash > 0 ? native->left(slash) : QByteArray(".")) + "/.sonelka-XXXXXX";
  if (::mkdtemp(folder.data()) == nullptr) return;
  const QByteArray bound = folder + "/s";
  const std::optional<sockaddr_un> address = addressOf(bound);
  FdGuard fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
  const bool made = address && fd.valid() &&
                    ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&*address), sizeof *address) == 0 &&
                    ::chmod(bound.constData(), 0600) == 0 && ::listen(fd.get(), SOMAXCONN) == 0;
  if (made && replaceLeftover) ::unlink(native->constData());
  // Whatever else is at the place stays: this copy then has no socket.
  const bool placed = made && ::link(bound.constData(), native->constData()) == 0;
  ::unlink(bound.constData());
  ::rmdir(folder.constData());
  struct stat status {};
  if (!placed || ::lstat(native->constData(), &status) != 0) return;
  socketDevice_ = status.st_dev;
  socketInode_ = status.st_ino;
  listener_ = std::move(fd);
  listening_ = std::make_unique<QSocketNotifier>(listener_.get(), QSocketNotifier::Read);
  connect(listening_.get(), &QSocketNotifier::activated, this, [this] {
    for (;;) {
      const int client = ::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
      if (client < 0) return;
      takeConnection(client);
    }
  });
}

// Each connection is counted and bounded before anything of it is read.
void SingleInstance::takeConnection(int descriptor) {
  FdGuard fd(descriptor);
  if (clients_ >= kMostClients || !peerIsThisUser(fd.get())) return;
  auto* client = new Client(fd.release(), *this);
  ++clients_;
  connect(client, &QObject::destroyed, this, [this] { --clients_; });
  readFrom(*client);
}

// Reads stop at one frame's worth; the rest waits in the kernel.
void SingleInstance::readFrom(Client& client) {
  QByteArray& buffer = client.buffer();
  bool ended = false;  // the client sends no more, or its socket failed
  while (buffer.size() < kLargestFrame) {
    const qsizetype had = buffer.size();
    buffer.resize(had + std::min<qsizetype>(kLargestFrame - had, 64 * 1024));
    const ssize_t got = ::recv(client.fd(), buffer.data() + had, static_cast<size_t>(buffer.size() - had), 0);
    const int error = errno;
    buffer.resize(had + std::max<ssize_t>(got, 0));
    if (got > 0 || (got < 0 && error == EINTR)) continue;
    ended = got == 0 || (error != EAGAIN && error != EWOULDBLOCK);
    break;
  }
  QStringList message;
  switch (unframe(buffer, message)) {
    case Received::Partial:
      if (ended) client.drop();
      return;
    case Received::Malformed:
      client.drop();
      return;
    case Received::Whole:
      break;
  }
  ::send(client.fd(), &kTaken, 1, MSG_NOSIGNAL | MSG_DONTWAIT);
  client.drop();
  emit messageReceived(message);
}

}  // namespace sonelka::platform
