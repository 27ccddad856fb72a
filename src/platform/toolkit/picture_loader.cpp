/*
 * Reads pictures on one worker thread and delivers only the newest. request and cancel raise
 * lastNumber_ and copy it to newestNumber_; work compares that copy with its job's number to give
 * up early, and deliver checks again on the thread this object lives in. The mutex guards pending_
 * and stopping_.
 */
#include "platform/toolkit/picture_loader.h"

#include <pthread.h>

namespace sonelka::platform {

PictureLoader::PictureLoader(Delivery read, QObject* parent) : QObject(parent), delivery_(std::move(read)) {}

PictureLoader::~PictureLoader() {
  newestNumber_.store(0);
  {
    std::lock_guard lock(mutex_);
    // Set under the mutex so the worker cannot miss it between testing and waiting.
    stopping_ = true;
  }
  wake_.notify_one();
  if (worker_.joinable()) worker_.join();
  // Results still queued for this object die with it.
}

void PictureLoader::request(const QString& path) {
  const quint64 number = ++lastNumber_;
  newestNumber_.store(number);
  reading_ = true;
  {
    std::lock_guard lock(mutex_);
    // Replaces a job not yet taken: with 1 being read, requests 2 and 3 leave only 3 waiting.
    pending_ = Job{number, path};
  }
  wake_.notify_one();
  if (!worker_.joinable()) worker_ = std::thread([this] { work(); });
}

void PictureLoader::cancel() {
  newestNumber_.store(++lastNumber_);
  reading_ = false;
  std::lock_guard lock(mutex_);
  pending_.reset();
}

void PictureLoader::work() {
  pthread_setname_np(pthread_self(), "sonelka-picture");
  for (;;) {
    Job job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || pending_.has_value(); });
      if (stopping_) return;
      job = std::move(*pending_);
      pending_.reset();
    }
    const auto stale = [this, number = job.number] {
      return newestNumber_.load(std::memory_order_relaxed) != number;
    };
    PictureRead read = readPictureFile(job.path, stale, memory_);
    // A read may finish without having seen the cancel, so staleness is asked once more.
    if (read.failure == PictureFailure::Cancelled || stale()) continue;
    QMetaObject::invokeMethod(
        this,
        [this, number = job.number, path = std::move(job.path), read = std::move(read)]() mutable {
          deliver(number, path, std::move(read));
        },
        Qt::QueuedConnection);
  }
}

void PictureLoader::deliver(quint64 number, const QString& path, PictureRead read) {
  if (number != lastNumber_) return;  // a newer request or a cancel came after it
  // Lowered before the callback, so a request made from there keeps its own reading_.
  reading_ = false;
  delivery_(path, std::move(read));
}

}  // namespace sonelka::platform
