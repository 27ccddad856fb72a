#pragma once
// SIGTERM, SIGINT and SIGHUP as a Qt signal on the UI thread, so the program ends through
// its own shut-down (settings, selection, unsaved text) instead of dying mid-write.
//
// At most one instance at a time; it owns the process's handlers for these signals and
// puts the default ones back when destroyed. Signals that arrive while the first one is
// being handled are taken and dropped.

#include <QObject>
#include <memory>

class QSocketNotifier;

namespace sonelka::platform {

class TerminationSignals : public QObject {
  Q_OBJECT
 public:
  explicit TerminationSignals(QObject* parent = nullptr);
  ~TerminationSignals() override;

 signals:
  void terminationRequested(int signalNumber);

 private:
  void readSignal();
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace sonelka::platform
