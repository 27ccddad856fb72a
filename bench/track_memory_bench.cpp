// Memory over many track changes: 1,000 tracks of 50 ms played in a row the way the
// player does it (completion 1: close, open the next, play), of one sample format or
// alternating between two (a new stream each time). Counter rss_growth_kib: resident
// memory after the last change less after the first 100.
#include <benchmark/benchmark.h>

#include <QFile>

#include "platform/audio/pulse_transport.h"
#include "sound_bench_main.h"
#include "support/pump.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace {

constexpr int kTracks = 1000;
constexpr int kSettled = 100;

long long residentKib() {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    if (line.startsWith("VmRSS:")) return line.mid(6).trimmed().split(' ').front().toLongLong();
  }
  return 0;
}

void TrackChangesMemory(benchmark::State& state) {
  const bool formatChanges = state.range(0) != 0;
  sonelka::testing::TempFolder folder;
  QStringList paths;
  for (int i = 0; i < 2; ++i) {
    sonelka::testing::ToneSpec spec;
    if (formatChanges && i == 1) {
      spec.encoding = sonelka::testing::WaveEncoding::Float32;
      spec.rate = 48000;
      spec.channels = 1;
    }
    spec.frames = spec.rate / 20;
    paths << folder.file(QStringLiteral("tone%1.wav").arg(i));
    if (!sonelka::testing::writeTone(paths.back(), spec)) {
      state.SkipWithError("could not write the tracks");
      return;
    }
  }
  long long growth = 0;
  for (auto _ : state) {
    sonelka::platform::PulseTransport transport;
    int ended = 0;
    long long settled = 0;
    QObject::connect(&transport, &sonelka::platform::Transport::completion, &transport, [&](int code) {
      if (code != 1 || ++ended >= kTracks) return;
      if (ended == kSettled) settled = residentKib();
      transport.close();
      transport.setFileName(paths[ended % 2]);
      transport.open();
      transport.play();
    });
    transport.setFileName(paths[0]);
    transport.open();
    transport.play();
    if (!sonelka::testing::pumpUntil([&] { return ended >= kTracks; }, 600000)) {
      state.SkipWithError("the tracks did not all end");
      return;
    }
    growth = residentKib() - settled;
  }
  state.counters["rss_growth_kib"] = static_cast<double>(growth);
}

BENCHMARK(TrackChangesMemory)
    ->ArgName("format_change")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) { return runSoundBenchmarks(argc, argv); }
