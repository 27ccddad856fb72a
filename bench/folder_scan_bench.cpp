// ScanFolder on a folder of n WAVE files and n/5 other files, through the real
// playlist window: listing, sorting, pairing and filling both lists. And one step of
// the folder chooser into such a folder: its folder list filled, the wait cursor drawn
// and the playlist listed.
#include <benchmark/benchmark.h>

#include <QAction>

#include "big_folder.h"
#include "platform/toolkit/folder_list.h"
#include "platform/toolkit/list_box.h"
#include "playlist/folder_chooser.h"
#include "playlist/folder_engine.h"
#include "playlist/playlist_window.h"
#include "support/program_fixture.h"
#include "window_bench_main.h"

namespace {

using sonelka::testing::ProgramFixture;

void ScanFolder(benchmark::State& state) {
  ProgramFixture fixture;
  fixture.start();
  const QString folder = sonelka::bench::makeBigFolder(fixture, static_cast<int>(state.range(0)));
  sonelka::Program& program = fixture.program();
  for (auto _ : state) {
    sonelka::ScanFolder(program, folder);
    benchmark::DoNotOptimize(program.form<sonelka::PlaylistWindow>().LST_DspFileName->count());
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(ScanFolder)
    ->RangeMultiplier(4)
    ->Range(625, 10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

void ChooserStep(benchmark::State& state) {
  ProgramFixture fixture;
  fixture.mountTable = QByteArray();
  const QString small = fixture.files.makeFolder(QStringLiteral("small"));
  fixture.writeSettings({QStringLiteral("Directry=") + small});
  fixture.start();
  const QString folder = sonelka::bench::makeBigFolder(fixture, static_cast<int>(state.range(0)));
  sonelka::Program& program = fixture.program();
  program.form<sonelka::PlaylistWindow>().MN_OPEN->trigger();
  sonelka::platform::FolderList& dir1 = *program.form<sonelka::FolderChooser>().Dir1;
  for (auto _ : state) {
    dir1.setPath(folder);
    state.PauseTiming();
    dir1.setPath(small);
    state.ResumeTiming();
  }
  state.SetComplexityN(state.range(0));
}

BENCHMARK(ChooserStep)->RangeMultiplier(4)->Range(625, 10000)->Unit(benchmark::kMillisecond)->Complexity();

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
