// The silence between tracks of one format played in a row the way the player does it:
// at completion 1 it closes, opens the next file and plays it. Measured on the null
// sink's monitor of a private pulseaudio server. The argument is how long the player's
// completion handler works before it sends Play (companion files, pictures): the queued
// tail of the track before covers that much. Counter gap_ms: the longest silence inside
// the recording, over all iterations.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "platform/pulse_transport.h"
#include "support/monitor_recorder.h"
#include "support/pump.h"
#include "support/sound_analysis.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"
#include "sound_bench_main.h"

namespace {

using sonelka::testing::MonitorRecorder;

constexpr int kTracks = 4;
constexpr int kLoud = 64;

void TrackChangeGap(benchmark::State& state) {
  sonelka::testing::TempFolder folder;
  QStringList paths;
  for (double frequency : {440.0, 660.0}) {
    sonelka::testing::ToneSpec spec;
    spec.frequency = frequency;
    paths << folder.file(QStringLiteral("tone%1.wav").arg(frequency));
    if (!sonelka::testing::writeTone(paths.back(), spec)) {
      state.SkipWithError("could not write the tracks");
      return;
    }
  }
  const auto busyMs = static_cast<unsigned long>(state.range(0));
  double longestGapMs = 0.0;
  for (auto _ : state) {
    sonelka::platform::PulseTransport transport;
    MonitorRecorder recorder;
    if (!recorder.start()) {
      state.SkipWithError("parec did not start");
      return;
    }
    int ended = 0;
    QObject::connect(&transport, &sonelka::platform::Transport::completion, &transport, [&](int code) {
      if (code != 1 || ++ended >= kTracks) return;
      transport.close();
      transport.setFileName(paths[ended % 2]);
      transport.open();
      QThread::msleep(busyMs);
      transport.play();
    });
    transport.setFileName(paths[0]);
    transport.open();
    transport.play();
    sonelka::testing::pumpUntil([&] { return ended >= kTracks; }, 20000);
    sonelka::testing::pumpFor(500);
    const std::vector<int16_t>& heard = recorder.stop();
    const auto span = sonelka::testing::findSound(heard, MonitorRecorder::kChannels, kLoud);
    const long long gap = sonelka::testing::longestQuietRun(heard, MonitorRecorder::kChannels, kLoud, span);
    longestGapMs = std::max(longestGapMs, gap * 1000.0 / MonitorRecorder::kRate);
  }
  state.counters["gap_ms"] = longestGapMs;
}

BENCHMARK(TrackChangeGap)
    ->Arg(0)
    ->Arg(100)
    ->Arg(150)
    ->Arg(250)
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runSoundBenchmarks(argc, argv); }
