#pragma once
// Spins the event loop until predicate holds or timeoutMs passes; returns the last value
// of predicate. Tests wait with this instead of sleeping.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <functional>

namespace sonelka::testing {

inline bool pumpUntil(const std::function<bool()>& predicate, int timeoutMs = 5000) {
  QElapsedTimer timer;
  timer.start();
  while (!predicate()) {
    if (timer.elapsed() > timeoutMs) return predicate();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QThread::msleep(1);
  }
  return true;
}

inline void pumpFor(int ms) {
  pumpUntil([] { return false; }, ms);
}

}  // namespace sonelka::testing
