#include "platform/desktop/single_instance.h"

#include <QDataStream>
#include <QDir>
#include <QFileInfo>
#include <QLocalSocket>
#include <QLockFile>
#include <QStandardPaths>
#include <optional>
#include <sys/socket.h>
#include <unistd.h>

namespace sonelka::platform {

namespace {

constexpr int kAnswerWaitMs = 2000;
constexpr quint32 kLargestMessage = 1 << 20;
constexpr char kTaken = 'y';

// Only a process of this user may hand over paths, and only to a copy of this user.
bool peerIsThisUser(const QLocalSocket& socket) {
  ucred credentials{};
  socklen_t size = sizeof credentials;
  if (getsockopt(static_cast<int>(socket.socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
    return false;
  return credentials.uid == getuid();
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

// A whole frame from buffer, or nothing yet; false when the frame is malformed.
bool unframe(const QByteArray& buffer, std::optional<QStringList>& message) {
  if (buffer.size() < 4) return true;
  quint32 length = 0;
  QDataStream(buffer.left(4)) >> length;
  if (length > kLargestMessage) return false;
  if (static_cast<quint32>(buffer.size() - 4) < length) return true;
  QStringList list;
  QDataStream in(buffer.mid(4, length));
  in >> list;
  if (in.status() != QDataStream::Ok) return false;
  message = list;
  return true;
}

}  // namespace

SingleInstance::SingleInstance(QString socketPath, QObject* parent)
    : QObject(parent), socketPath_(std::move(socketPath)) {
  server_.setSocketOptions(QLocalServer::UserAccessOption);
  connect(&server_, &QLocalServer::newConnection, this, &SingleInstance::takeConnection);
}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::defaultSocketPath() {
  const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
  if (runtime.isEmpty()) return {};
  return QDir(runtime).filePath(QStringLiteral("sonelka.socket"));
}

SingleInstance::Role SingleInstance::claim(const QStringList& message) {
  if (socketPath_.isEmpty()) return Role::First;
  // Two starts at once must not both become first.
  lock_ = std::make_unique<QLockFile>(socketPath_ + QStringLiteral(".lock"));
  lock_->setStaleLockTime(0);
  if (!lock_->tryLock(kAnswerWaitMs * 2)) lock_->removeStaleLockFile();
  if (handTo(message)) {
    lock_.reset();
    return Role::Handed;
  }
  listen();
  lock_->unlock();
  return Role::First;
}

bool SingleInstance::handTo(const QStringList& message) {
  if (!QFileInfo::exists(socketPath_)) return false;
  QLocalSocket socket;
  socket.connectToServer(socketPath_);
  if (!socket.waitForConnected(kAnswerWaitMs) || !peerIsThisUser(socket)) return false;
  socket.write(frame(message));
  if (!socket.waitForBytesWritten(kAnswerWaitMs)) return false;
  while (socket.bytesAvailable() < 1) {
    if (!socket.waitForReadyRead(kAnswerWaitMs)) return false;
  }
  char answer = 0;
  return socket.getChar(&answer) && answer == kTaken;
}

void SingleInstance::listen() {
  // Whatever is left at our place is a crashed run's socket: nobody answered on it.
  QLocalServer::removeServer(socketPath_);
  server_.listen(socketPath_);
}

void SingleInstance::takeConnection() {
  while (QLocalSocket* socket = server_.nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    if (!peerIsThisUser(*socket)) {
      socket->abort();
      continue;
    }
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      std::optional<QStringList> message;
      const QByteArray buffer = socket->peek(socket->bytesAvailable());
      if (!unframe(buffer, message)) {
        socket->abort();
        return;
      }
      if (!message) return;
      socket->readAll();
      socket->putChar(kTaken);
      socket->flush();
      emit messageReceived(*message);
    });
  }
}

}  // namespace sonelka::platform
