// Loading the folder history from hostile files through the real playlist window:
// 60 MB of "/" lines, a gigabyte of NULs (sparse) after one good line, and an
// ordinary full history of 100 folders.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <QFile>
#include <cstdlib>

#include "playlist/folder_history.h"
#include "support/program_fixture.h"
#include "window_bench_main.h"

namespace {

using sonelka::testing::ProgramFixture;

enum Kind { kRepeatedRoot, kHugeSparse, kFullHistory };

void writeHistory(ProgramFixture& fixture, Kind kind) {
  const QString path = fixture.program().HistoryFilePath;
  QByteArray text;
  if (kind == kRepeatedRoot) {
    text = QByteArray("/\r\n").repeated(20 * 1024 * 1024);
  } else if (kind == kHugeSparse) {
    text = fixture.files.path().toUtf8() + "\r\n";
  } else {
    for (int i = 0; i < 100; ++i)
      text += fixture.files.makeFolder(QStringLiteral("f%1").arg(i)).toUtf8() + "\r\n";
  }
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(text) != text.size()) std::abort();
  file.close();
  if (kind == kHugeSparse && ::truncate(QFile::encodeName(path).constData(), qint64{1} << 30) != 0)
    std::abort();
}

void LoadFolderHistory(benchmark::State& state) {
  ProgramFixture fixture;
  fixture.writeSettings({QStringLiteral("DirHistoryMax=100")});
  fixture.start();
  writeHistory(fixture, static_cast<Kind>(state.range(0)));
  for (auto _ : state) sonelka::LoadFolderHistory(fixture.program());
}

BENCHMARK(LoadFolderHistory)
    ->ArgName("kind")
    ->Arg(kRepeatedRoot)
    ->Arg(kHugeSparse)
    ->Arg(kFullHistory)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
