// Selections of a whole big folder through the real playlist window: Ctrl+A and the
// press that gives the selection back, a scan whose saved selection holds every entry,
// and the save of that selection (as at the exit).
#include <benchmark/benchmark.h>

#include "big_folder.h"
#include "platform/toolkit/list_box.h"
#include "playback/command_key.h"
#include "playlist/folder_engine.h"
#include "playlist/playlist_window.h"
#include "window_bench_main.h"

namespace {

using sonelka::testing::ProgramFixture;

// Starts the program on a freshly made folder of the given number of waves; each benchmark builds
// its own, outside the timed loop.
struct BigPlaylist {
  explicit BigPlaylist(int waves) {
    folder = sonelka::bench::makeBigFolder(fixture, waves);
    // Written before start(), so that the program starts with this folder in its settings.
    fixture.writeSettings({QStringLiteral("Directry=") + folder});
    fixture.start();
  }
  sonelka::Program& program() { return fixture.program(); }
  sonelka::platform::ListBox& names() { return *program().form<sonelka::PlaylistWindow>().LST_DspFileName; }
  // Sets one flag per row in a single call, without going through the command key.
  void selectAll() { names().setSelectedFlags(QList<bool>(names().count(), true)); }

  ProgramFixture fixture;
  QString folder;
};

void CtrlATwice(benchmark::State& state) {
  BigPlaylist playlist(static_cast<int>(state.range(0)));
  // Two presses make one round: the second undoes the first, so each iteration starts from the
  // same selection.
  for (auto _ : state) {
    sonelka::HandleCommandKey(playlist.program());
    sonelka::HandleCommandKey(playlist.program());
  }
  if (playlist.names().selectedCount() != 1) state.SkipWithError("the selection did not come back");
}

void ScanWithEverySelected(benchmark::State& state) {
  BigPlaylist playlist(static_cast<int>(state.range(0)));
  playlist.selectAll();
  // The scans restore what is saved here; without it the check after the loop would not find every
  // entry selected.
  sonelka::SaveFolderSelection(playlist.program());
  for (auto _ : state) sonelka::ScanFolder(playlist.program(), playlist.folder);
  if (playlist.names().selectedCount() != playlist.names().count()) state.SkipWithError("not all restored");
}

void SaveEverySelected(benchmark::State& state) {
  BigPlaylist playlist(static_cast<int>(state.range(0)));
  playlist.selectAll();
  // Nothing changes the selection between iterations, so each one saves the full list again.
  for (auto _ : state) sonelka::SaveFolderSelection(playlist.program());
}

// The argument is the wave count; with a tenfold step, linear cost shows as about ten times the
// time.
BENCHMARK(CtrlATwice)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(ScanWithEverySelected)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(SaveEverySelected)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
