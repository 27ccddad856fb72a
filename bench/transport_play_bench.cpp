// Open + Close of a 60 s track of each format (the header, and for the other formats the
// check that the end decodes), and a Play, from the start and from 45 s into a 60 s track, of a WAVE file and
// of each of the other formats: how long the command holds the calling (UI) thread, and how long until its
// first sound is in the null sink's monitor (parec at 10 ms, read on this thread, so its delay is in every
// figure alike). Each round stops the play and waits for the monitor to fall silent first. Runs against a
// private pulseaudio server.
//   play_us_median/max    the play() call
//   sound_ms_median/max   play() until the first loud sample recorded
#include <benchmark/benchmark.h>

#include <QElapsedTimer>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/audio/pulse_transport.h"
#include "sound_bench_main.h"
#include "support/monitor_recorder.h"
#include "support/pump.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace {

using sonelka::testing::WaveContainer;

constexpr int kLoud = 4000;
constexpr qint64 kTrackSeconds = 60;

const WaveContainer kContainers[] = {WaveContainer::Wav, WaveContainer::Flac, WaveContainer::Vorbis,
                                     WaveContainer::Opus, WaveContainer::Mp3};
const char* const kNames[] = {"wav", "flac", "vorbis", "opus", "mp3"};
const char* const kSuffixes[] = {".wav", ".flac", ".ogg", ".opus", ".mp3"};

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0 : values[values.size() / 2];
}

// The index of the first loud sample at or after from, once one has been recorded.
bool loudSince(const std::vector<int16_t>& samples, size_t from) {
  for (size_t i = from; i < samples.size(); ++i)
    if (std::abs(samples[i]) >= kLoud) return true;
  return false;
}

bool writeTrack(const sonelka::testing::TempFolder& folder, size_t format, QString* path) {
  *path = folder.file(QStringLiteral("tone") + QLatin1String(kSuffixes[format]));
  sonelka::testing::ToneSpec tone;
  tone.container = kContainers[format];
  tone.rate = tone.container == WaveContainer::Opus ? 48000 : 44100;
  tone.frames = kTrackSeconds * tone.rate;
  return sonelka::testing::writeTone(*path, tone);
}

// The track of the benchmark's format written and opened on a new transport; false (and
// the benchmark skipped) when it could not be.
bool prepareTransport(benchmark::State& state, const sonelka::testing::TempFolder& folder,
                      sonelka::platform::PulseTransport& transport) {
  const auto format = static_cast<size_t>(state.range(0));
  QString path;
  if (!writeTrack(folder, format, &path)) {
    state.SkipWithError("could not write the file");
    return false;
  }
  state.SetLabel(kNames[format]);
  transport.setOtherFormats(true);
  transport.setFileName(path);
  return true;
}

void OpenAndClose(benchmark::State& state) {
  sonelka::testing::TempFolder folder;
  sonelka::platform::PulseTransport transport;
  if (!prepareTransport(state, folder, transport)) return;
  for (auto _ : state) {
    if (transport.open() != 0) {
      state.SkipWithError("open failed");
      break;
    }
    transport.close();
  }
}

BENCHMARK(OpenAndClose)->DenseRange(0, 4)->Unit(benchmark::kMicrosecond);

void PlayToFirstSound(benchmark::State& state) {
  const qint64 fromMs = state.range(1);
  sonelka::testing::TempFolder folder;
  sonelka::platform::PulseTransport transport;
  if (!prepareTransport(state, folder, transport)) return;
  sonelka::testing::MonitorRecorder recorder("sonelka_a", 10);
  if (transport.open() != 0 || !recorder.start()) {
    state.SkipWithError("open or recording failed");
    return;
  }
  std::vector<double> playUs;
  std::vector<double> soundMs;
  for (auto _ : state) {
    transport.stop();
    sonelka::testing::pumpFor(150);  // the cut is heard and the monitor is quiet again
    const size_t from = recorder.samples().size();
    transport.setFrom(fromMs);
    QElapsedTimer clock;
    clock.start();
    transport.play();
    playUs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1000.0);
    if (!sonelka::testing::pumpUntil([&] { return loudSince(recorder.samples(), from); }, 3000)) {
      state.SkipWithError("no sound");
      break;
    }
    soundMs.push_back(static_cast<double>(clock.nsecsElapsed()) / 1e6);
  }
  state.counters["play_us_median"] = median(playUs);
  state.counters["play_us_max"] = playUs.empty() ? 0 : *std::max_element(playUs.begin(), playUs.end());
  state.counters["sound_ms_median"] = median(soundMs);
  state.counters["sound_ms_max"] = soundMs.empty() ? 0 : *std::max_element(soundMs.begin(), soundMs.end());
}

BENCHMARK(PlayToFirstSound)
    ->ArgsProduct({{0, 1, 2, 3, 4}, {0, 45000}})
    ->Iterations(15)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runSoundBenchmarks(argc, argv); }
