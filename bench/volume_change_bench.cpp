// A volume change on the real mixer, timed until the server reports the new value (read
// back over the same connection), median over 1,000 changes; and a burst of 50 changes
// as a fast wheel makes them: how many server calls it costs and how long until the
// server holds the last value. Master mode works on the default null sink, WAVE mode on
// the stream of an open track. Runs against a private pulseaudio server of its own.
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <vector>

#include "platform/audio/pulse_mixer.h"
#include "platform/audio/pulse_transport.h"
#include "sound_bench_main.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace {

using sonelka::platform::MasterControl;
using sonelka::platform::PulseMixer;
using sonelka::platform::StereoVolume;

constexpr int kChanges = 1000;
constexpr int kBurst = 50;

// The mixer in one mode: sets a value and reads what the server holds.
struct Volume {
  sonelka::testing::TempFolder folder;
  sonelka::platform::PulseTransport transport;
  PulseMixer mixer{transport};
  std::optional<MasterControl> control;
  bool wave = false;

  bool ready(bool waveMode) {
    wave = waveMode;
    if (!mixer.open()) return false;
    if (!wave) return (control = mixer.findMasterControl()).has_value();
    sonelka::testing::ToneSpec spec;
    const QString path = folder.file(QStringLiteral("tone.wav"));
    transport.setFileName(path);
    return sonelka::testing::writeTone(path, spec) && transport.open() == 0;
  }
  void set(long value) {
    if (wave) {
      mixer.setWaveOutVolume({static_cast<quint16>(value), static_cast<quint16>(value)});
    } else {
      mixer.setMasterValue(*control, value);
    }
  }
  long read() {
    return wave ? mixer.waveOutVolume().value_or(StereoVolume{}).left : mixer.masterValue(*control);
  }
};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

void ChangeUntilReported(benchmark::State& state) {
  Volume volume;
  if (!volume.ready(state.range(0) == 1)) {
    state.SkipWithError("no mixer");
    return;
  }
  std::vector<double> microseconds;
  for (auto _ : state) {
    microseconds.clear();
    for (int i = 0; i < kChanges; ++i) {
      const long value = 1000 + (i % 60) * 1000;
      QElapsedTimer timer;
      timer.start();
      volume.set(value);
      while (volume.read() != value) {
      }
      microseconds.push_back(static_cast<double>(timer.nsecsElapsed()) / 1000.0);
    }
  }
  state.counters["median_us"] = median(microseconds);
  state.counters["max_us"] = *std::max_element(microseconds.begin(), microseconds.end());
}

void WheelBurst(benchmark::State& state) {
  Volume volume;
  if (!volume.ready(state.range(0) == 1)) {
    state.SkipWithError("no mixer");
    return;
  }
  int calls = 0;
  double settledUs = 0;
  for (auto _ : state) {
    volume.set(65535);
    while (volume.read() != 65535) {
    }
    const int before = volume.mixer.masterCallsStarted();
    QElapsedTimer timer;
    timer.start();
    for (int step = 1; step <= kBurst; ++step) volume.set(65535 - step * 655);
    const long last = 65535 - kBurst * 655;
    while (volume.read() != last) {
    }
    settledUs = static_cast<double>(timer.nsecsElapsed()) / 1000.0;
    calls = volume.mixer.masterCallsStarted() - before;
  }
  state.counters["settled_us"] = settledUs;
  if (!volume.wave) state.counters["server_calls"] = calls;
}

// 0: master mode, 1: WAVE mode.
BENCHMARK(ChangeUntilReported)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(WheelBurst)->Arg(0)->Arg(1)->Iterations(20)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runSoundBenchmarks(argc, argv); }
