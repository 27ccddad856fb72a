// Tracks played in a row the way the player does it: at completion 1 it closes, opens the
// next file and plays it, and it shows the new track when the transport says it is heard
// (at once when no tail was playing). Measured on the null sink's monitor of a private
// pulseaudio server (parec with 20 ms latency: the sink works in 10 ms blocks).
//
// Arguments: how long the completion handler works before it sends Play (the player loads
// companion texts and pictures there), and whether the tracks alternate between two
// sample formats (16-bit stereo 44.1 kHz, float mono 48 kHz) or keep one.
// Counters, over all iterations:
//   gap_ms         the longest silence inside the recording;
//   shown_ahead_ms how much earlier than its first sample was heard a track was shown
//                  (negative: later); frames counted as parec delivered them, so it reads
//                  up to one parec fragment (10-20 ms) high;
//   ended_ahead_ms the same for the moment of completion 1, where a player that shows
//                  the next track at once would show it.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QThread>
#include <algorithm>
#include <cstdio>

#include "platform/audio/pulse_transport.h"
#include "sound_bench_main.h"
#include "support/monitor_recorder.h"
#include "support/pump.h"
#include "support/sound_analysis.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace {

using sonelka::testing::MonitorRecorder;

constexpr int kTracks = 4;
constexpr int kLoud = 64;

double framesToMs(long long frames) { return frames * 1000.0 / MonitorRecorder::kRate; }

void TrackChange(benchmark::State& state) {
  const auto busyMs = static_cast<unsigned long>(state.range(0));
  const bool formatChanges = state.range(1) != 0;
  sonelka::testing::TempFolder folder;
  QStringList paths;
  for (int i = 0; i < 2; ++i) {
    sonelka::testing::ToneSpec spec;  // one second each
    spec.frequency = i == 0 ? 440.0 : 660.0;
    if (formatChanges && i == 1) {
      spec.encoding = sonelka::testing::WaveEncoding::Float32;
      spec.rate = 48000;
      spec.channels = 1;
      spec.frames = 48000;
    }
    paths << folder.file(QStringLiteral("tone%1.wav").arg(i));
    if (!sonelka::testing::writeTone(paths.back(), spec)) {
      state.SkipWithError("could not write the tracks");
      return;
    }
  }
  double longestGapMs = 0.0;
  double shownAheadMs = -1e9;
  double endedAheadMs = -1e9;
  for (auto _ : state) {
    sonelka::platform::PulseTransport transport;
    MonitorRecorder recorder;
    if (!recorder.start()) {
      state.SkipWithError("parec did not start");
      return;
    }
    int ended = 0;
    std::vector<long long> framesAtEnd;
    std::vector<long long> framesAtShow;
    const auto framesHeard = [&] {
      return static_cast<long long>(recorder.samples().size()) / MonitorRecorder::kChannels;
    };
    QObject::connect(&transport, &sonelka::platform::Transport::trackAudible, &transport,
                     [&] { framesAtShow.push_back(framesHeard()); });
    QObject::connect(&transport, &sonelka::platform::Transport::completion, &transport, [&](int code) {
      if (code != 1 || ++ended >= kTracks) return;
      framesAtEnd.push_back(framesHeard());
      transport.close();
      transport.setFileName(paths[ended % 2]);
      transport.open();
      if (!transport.previousTrackStillHeard()) framesAtShow.push_back(framesHeard());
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
    longestGapMs = std::max(longestGapMs, framesToMs(gap));
    // Every track lasts one second, so track k is first heard k seconds (plus the gaps
    // before it, at most gap) after the first sound.
    for (size_t k = 0; k < framesAtShow.size(); ++k) {
      const long long startsAt = span.firstFrame + static_cast<long long>(k + 1) * MonitorRecorder::kRate;
      shownAheadMs = std::max(shownAheadMs, framesToMs(startsAt - framesAtShow[k]));
    }
    for (size_t k = 0; k < framesAtEnd.size(); ++k) {
      const long long startsAt = span.firstFrame + static_cast<long long>(k + 1) * MonitorRecorder::kRate;
      endedAheadMs = std::max(endedAheadMs, framesToMs(startsAt - framesAtEnd[k]));
    }
  }
  state.counters["gap_ms"] = longestGapMs;
  state.counters["shown_ahead_ms"] = shownAheadMs;
  state.counters["ended_ahead_ms"] = endedAheadMs;
}

BENCHMARK(TrackChange)
    ->ArgNames({"busy_ms", "format_change"})
    ->Args({0, 0})
    ->Args({100, 0})
    ->Args({150, 0})
    ->Args({250, 0})
    ->Args({0, 1})
    ->Args({100, 1})
    ->Iterations(3)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) { return runSoundBenchmarks(argc, argv); }
