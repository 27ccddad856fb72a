#pragma once
// One running copy per user. The first start listens on a local socket in the user's
// runtime folder; a later start hands its arguments to that copy and ends, so two copies
// never overwrite each other's settings at exit.
//
// UI thread only. claim() blocks for at most a short, bounded wait on a copy that does
// not answer; such a copy (or the socket a crashed run left behind) is taken over.

#include <QLocalServer>
#include <QObject>
#include <QStringList>
#include <memory>

class QLockFile;

namespace sonelka::platform {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // socketPath: where the copies meet; "" turns the rule off (every start is first).
  explicit SingleInstance(QString socketPath, QObject* parent = nullptr);
  ~SingleInstance() override;

  enum class Role { First, Handed };
  // Hands message to a running copy (Handed: this start should end), or becomes the copy
  // later starts talk to (First).
  Role claim(const QStringList& message);

  // The user's meeting place: "sonelka.socket" in the runtime folder, "" without one.
  static QString defaultSocketPath();

 signals:
  // A later start's message, after this copy answered it.
  void messageReceived(const QStringList& message);

 private:
  bool handTo(const QStringList& message);
  void listen();
  void takeConnection();

  QString socketPath_;
  std::unique_ptr<QLockFile> lock_;
  QLocalServer server_;
};

}  // namespace sonelka::platform
