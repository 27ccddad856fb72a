// Opening a track reads its header only: Open + Close of a 1 MB and of a 1 GB WAVE file
// must cost the same. The files are sparse (a header, then a hole) and are deleted when
// their benchmark ends. Runs against a private pulseaudio server of its own.
#include <benchmark/benchmark.h>

#include <QCoreApplication>
#include <QFile>
#include <cstdio>

#include "platform/audio/pulse_transport.h"
#include "sound_bench_main.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace {

void OpenAndClose(benchmark::State& state) {
  sonelka::testing::TempFolder folder;
  const QString path = folder.file(QStringLiteral("sparse.wav"));
  if (!sonelka::testing::writeSparseSilence(path, state.range(0))) {
    state.SkipWithError("could not write the file");
    return;
  }
  sonelka::platform::PulseTransport transport;
  transport.setFileName(path);
  for (auto _ : state) {
    if (transport.open() != 0) {
      state.SkipWithError("open failed");
      break;
    }
    transport.close();
  }
  QFile::remove(path);
}

BENCHMARK(OpenAndClose)->Arg(1 << 20)->Arg(1 << 30)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runSoundBenchmarks(argc, argv); }
