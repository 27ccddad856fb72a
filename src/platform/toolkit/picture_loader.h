#pragma once
// Reads companion pictures on a worker thread of its own, so that a camera-sized JPEG
// never holds up the sound or the windows.
//
// Threads: the loader is made, used and destroyed on the UI thread. The worker only reads
// the file and decodes it (readPictureFile); it touches no window and no program state.
// Its result comes back to the UI thread as a queued call tagged with the request's
// number, and only the newest request's result is handed on: a newer request (or
// cancel()) makes an older read stop at its next look at the flag and drops its result
// even when it has already been sent. Lock order: mutex_ alone; nothing is called while
// it is held.

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "platform/toolkit/picture_file.h"
#include "platform/toolkit/picture_memory.h"

namespace sonelka::platform {

class PictureLoader : public QObject {
  Q_OBJECT
 public:
  // read is called on the UI thread with the newest request's path and picture (or
  // failure; never Cancelled).
  using Delivery = std::function<void(const QString& path, PictureRead read)>;
  explicit PictureLoader(Delivery read, QObject* parent = nullptr);
  // Stops the read under way, if any, and waits for the worker to end.
  ~PictureLoader() override;
  PictureLoader(const PictureLoader&) = delete;
  PictureLoader& operator=(const PictureLoader&) = delete;

  // Starts reading path and returns at once; whatever was asked before is dropped.
  void request(const QString& path);
  // Drops whatever was asked; nothing is delivered until the next request.
  void cancel();
  // A request whose result has not been delivered yet.
  bool reading() const { return reading_; }

 private:
  struct Job {
    quint64 number = 0;
    QString path;
  };
  void work();
  void deliver(quint64 number, const QString& path, PictureRead read);

  Delivery delivery_;
  const std::shared_ptr<PictureMemory> memory_ = PictureMemory::create();  // the worker's
  bool reading_ = false;                                                   // UI thread only
  quint64 lastNumber_ = 0;                                                 // UI thread only
  std::atomic<quint64> newestNumber_{0};  // read by the worker to stop a stale read
  std::mutex mutex_;
  std::condition_variable wake_;
  std::optional<Job> pending_;  // under mutex_
  bool stopping_ = false;       // under mutex_
  std::thread worker_;          // started at the first request
};

}  // namespace sonelka::platform
