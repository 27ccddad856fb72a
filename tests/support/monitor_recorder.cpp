/*
 * Runs parec as a child process and turns the raw bytes it writes into 16-bit samples. start()
 * returns true once the first samples are in; samples() and stop() take over what has arrived
 * since, through collect().
 */
#include "support/monitor_recorder.h"

#include <QElapsedTimer>
#include <cstring>

namespace sonelka::testing {

MonitorRecorder::MonitorRecorder(const char* sink, int latencyMs, int rate)
    : source_(QString::fromLatin1(sink) + QStringLiteral(".monitor")), latencyMs_(latencyMs), rate_(rate) {}

MonitorRecorder::~MonitorRecorder() { stop(); }

bool MonitorRecorder::start() {
  QStringList arguments{QStringLiteral("--device=") + source_, QStringLiteral("--format=s16le"),
                        QStringLiteral("--rate=%1").arg(rate_),
                        QStringLiteral("--channels=%1").arg(kChannels), QStringLiteral("--raw")};
  if (latencyMs_ != kServerLatency) arguments << QStringLiteral("--latency-msec=%1").arg(latencyMs_);
  process_.start(QStringLiteral("parec"), arguments);
  if (!process_.waitForStarted(5000)) return false;
  QElapsedTimer timer;
  timer.start();
  while (samples_.empty() && timer.elapsed() < 5000) {
    process_.waitForReadyRead(100);
    collect();
    if (process_.state() == QProcess::NotRunning) return false;
  }
  return !samples_.empty();
}

void MonitorRecorder::collect() {
  while (process_.bytesAvailable() > 0 || process_.waitForReadyRead(0)) {
    pending_ += process_.readAllStandardOutput();
  }
  // A read can end inside a sample: of 7 pending bytes, 6 become three samples and the last waits
  // in pending_ for its other half.
  const qsizetype whole = pending_.size() / 2 * 2;
  // Nothing to copy yet: memcpy must not see the empty vector's null data().
  if (whole == 0) return;
  const size_t old = samples_.size();
  samples_.resize(old + static_cast<size_t>(whole / 2));
  std::memcpy(samples_.data() + old, pending_.constData(), static_cast<size_t>(whole));
  pending_.remove(0, whole);
}

// The reference is to the growing vector itself, so pointers into its data do not outlive a later
// call that makes it grow.
const std::vector<int16_t>& MonitorRecorder::samples() {
  collect();
  return samples_;
}

const std::vector<int16_t>& MonitorRecorder::stop() {
  if (process_.state() != QProcess::NotRunning) {
    collect();
    process_.terminate();
    process_.waitForFinished(5000);
    // Output that came while parec was ending still has to be turned into samples.
    pending_ += process_.readAllStandardOutput();
    collect();
  }
  return samples_;
}

}  // namespace sonelka::testing
