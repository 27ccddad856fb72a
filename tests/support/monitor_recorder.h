#pragma once
// Records what a null sink really played, from its monitor source, with parec: 16-bit
// stereo at 44.1 kHz (or the rate asked for), the null sinks' own format, so samples of a
// track in that format arrive unchanged. Uses the server PulseServer::start() pointed this process at.

#include <QProcess>
#include <QString>
#include <cstdint>
#include <vector>

namespace sonelka::testing {

class MonitorRecorder {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kChannels = 2;

  // How long parec's reads may be, in ms. The sink renders no further ahead than its
  // monitor's reader asks: 20 ms, in 10 ms blocks. kServerLatency leaves it to the server
  // (2 s), so that the playing streams alone set the sink's buffer, as when nobody
  // records; a sink that rewinds is then recorded as it played, each rewound span taken
  // back before parec reads it.
  static constexpr int kServerLatency = 0;
  explicit MonitorRecorder(const char* sink = "sonelka_a", int latencyMs = 20, int rate = kRate);
  ~MonitorRecorder();
  MonitorRecorder(const MonitorRecorder&) = delete;
  MonitorRecorder& operator=(const MonitorRecorder&) = delete;

  // Starts parec and waits until samples flow (a monitor runs while nothing plays).
  bool start();
  // Interleaved samples recorded so far; spins the event loop to collect them.
  const std::vector<int16_t>& samples();
  // Stops parec and returns everything it recorded.
  const std::vector<int16_t>& stop();
  int rate() const { return rate_; }

 private:
  void collect();

  QString source_;
  int latencyMs_;
  int rate_;
  QProcess process_;
  QByteArray pending_;
  std::vector<int16_t> samples_;
};

}  // namespace sonelka::testing
