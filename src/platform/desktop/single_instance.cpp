#include "platform/desktop/single_instance.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDataStream>
#include <QDeadlineTimer>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QThread>
#include <QTimer>
#include <QtEndian>
#include <algorithm>
#include <cerrno>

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

void drop(QLocalSocket& socket) {
  socket.abort();
  socket.deleteLater();
}

}  // namespace

// Takes each connection itself, so that no client is read before it is counted and bounded.
class SingleInstance::Server : public QLocalServer {
 public:
  explicit Server(SingleInstance& owner) : owner_(owner) {}

 protected:
  void incomingConnection(quintptr descriptor) override { owner_.takeConnection(descriptor); }

 private:
  SingleInstance& owner_;
};

SingleInstance::SingleInstance(QString socketPath, std::chrono::milliseconds answerWait, QObject* parent)
    : QObject(parent),
      socketPath_(std::move(socketPath)),
      answerWait_(answerWait),
      server_(std::make_unique<Server>(*this)) {
  server_->setSocketOptions(QLocalServer::UserAccessOption);
}

SingleInstance::~SingleInstance() = default;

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
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(remainingMs(deadline))) return HandOver::Unreachable;
  if (!peerIsThisUser(static_cast<int>(socket.socketDescriptor()))) return HandOver::Unanswered;
  socket.write(framed);
  while (socket.bytesToWrite() > 0 && socket.waitForBytesWritten(remainingMs(deadline))) {
  }
  while (socket.bytesAvailable() < 1 && socket.waitForReadyRead(remainingMs(deadline))) {
  }
  char answer = 0;
  if (socket.getChar(&answer)) return answer == kTaken ? HandOver::Taken : HandOver::Unanswered;
  // Dropped: the copy was hearing others, or is ending.
  return socket.state() == QLocalSocket::ConnectedState ? HandOver::Unanswered : HandOver::Unreachable;
}

void SingleInstance::listen(bool replaceLeftover) {
  if (replaceLeftover) QLocalServer::removeServer(socketPath_);
  server_->listen(socketPath_);
}

void SingleInstance::takeConnection(quintptr descriptor) {
  FdGuard fd(static_cast<int>(descriptor));
  if (clients_ >= kMostClients || !peerIsThisUser(fd.get())) return;
  auto* socket = new QLocalSocket(this);
  // Reads stop at one frame's worth; the rest waits in the kernel.
  socket->setReadBufferSize(kLargestFrame);
  if (!socket->setSocketDescriptor(fd.get())) {
    delete socket;
    return;
  }
  fd.release();
  ++clients_;
  connect(socket, &QObject::destroyed, this, [this] { --clients_; });
  connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrom(*socket); });
  QTimer::singleShot(kClientDeadlineMs, socket, [socket] { drop(*socket); });
  if (socket->bytesAvailable() > 0) readFrom(*socket);
}

void SingleInstance::readFrom(QLocalSocket& socket) {
  QStringList message;
  const QByteArray buffer = socket.peek(socket.bytesAvailable());
  switch (unframe(buffer, message)) {
    case Received::Partial:
      return;
    case Received::Malformed:
      drop(socket);
      return;
    case Received::Whole:
      break;
  }
  socket.skip(buffer.size());
  socket.putChar(kTaken);
  socket.flush();
  emit messageReceived(message);
}

}  // namespace sonelka::platform
