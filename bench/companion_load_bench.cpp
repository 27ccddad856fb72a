// LoadTrack of a track whose folder holds its text (60 KB) and its picture (4000 x 3000
// JPEG), up to both companion windows painted with the picture read, against the same for
// tracks without companions, and the program's JPEG read against a bare QImageReader read
// of the same file.
#include <benchmark/benchmark.h>

#include <QImageReader>
#include <cstdlib>

#include "companion/picture_window.h"
#include "companion/text_window.h"
#include "picture_fixtures.h"
#include "platform/toolkit/picture_file.h"
#include "platform/toolkit/picture_memory.h"
#include "playback/player.h"
#include "support/program_fixture.h"
#include "support/pump.h"
#include "window_bench_main.h"

namespace {

using sonelka::testing::ProgramFixture;

QByteArray sixtyKilobytesOfText() {
  QByteArray text;
  for (int line = 0; text.size() < 60 * 1024; ++line)
    text += QStringLiteral("%1行目の歌詞と、そのメモ。\r\n").arg(line).toUtf8();
  return text;
}

struct Folder {
  ProgramFixture fixture;
  QString folder;
  QStringList tracks;

  explicit Folder(bool companions) {
    folder = fixture.files.makeFolder(QStringLiteral("music"));
    for (const QString& name : {QStringLiteral("A"), QStringLiteral("B")}) {
      fixture.files.write(QStringLiteral("music/") + name + QStringLiteral(".wav"), {});
      if (companions) {
        fixture.files.write(QStringLiteral("music/") + name + QStringLiteral(".TXT"), sixtyKilobytesOfText());
        fixture.files.write(QStringLiteral("music/") + name + QStringLiteral(".JPG"),
                            jpegOfSquares(4000, 3000, 50, name == u"A" ? 1 : 2));
      }
      tracks << folder + u'/' + name + QStringLiteral(".wav");
    }
    fixture.writeSettings({QStringLiteral("Directry=") + folder, QStringLiteral("TxtList.Show=-1"),
                           QStringLiteral("GrpDsp.Show=-1")});
    fixture.start();
  }

  // Alternates the tracks so that every load shows other companions.
  void loadNext(int& turn) {
    sonelka::Program& program = fixture.program();
    program.player().LoadTrack(tracks[turn++ % tracks.size()]);
    sonelka::PictureWindow& picture = program.form<sonelka::PictureWindow>();
    sonelka::testing::pumpUntil([&] { return !picture.readingPicture(); }, 10000);
    program.form<sonelka::TextWindow>().repaint();
    picture.repaint();
  }
};

void LoadTrackWithCompanions(benchmark::State& state) {
  Folder music(true);
  int turn = 1;
  for (auto _ : state) music.loadNext(turn);
}

void LoadTrackWithoutCompanions(benchmark::State& state) {
  Folder music(false);
  int turn = 1;
  for (auto _ : state) music.loadNext(turn);
}

void BareJpegRead(benchmark::State& state) {
  ProgramFixture fixture;
  const QString path = fixture.files.write(QStringLiteral("A.JPG"), jpegOfSquares(4000, 3000, 50, 1));
  for (auto _ : state) {
    QImageReader reader(path);
    QImage image = reader.read();
    benchmark::DoNotOptimize(image.bits());
  }
}

// The program's read, into fresh memory (arg 0) or into the block the picture before
// gave back (arg 1), as the picture window's reads go.
void ProgramJpegRead(benchmark::State& state) {
  ProgramFixture fixture;
  const QString path = fixture.files.write(QStringLiteral("A.JPG"), jpegOfSquares(4000, 3000, 50, 1));
  const std::shared_ptr<sonelka::platform::PictureMemory> memory =
      state.range(0) != 0 ? sonelka::platform::PictureMemory::create() : nullptr;
  for (auto _ : state) {
    sonelka::platform::PictureRead read = sonelka::platform::readPictureFile(path, {}, memory);
    benchmark::DoNotOptimize(read.image.bits());
  }
}

BENCHMARK(LoadTrackWithCompanions)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(LoadTrackWithoutCompanions)->Unit(benchmark::kMillisecond)->MinTime(1);
BENCHMARK(BareJpegRead)->Unit(benchmark::kMillisecond)->MinTime(3);
BENCHMARK(ProgramJpegRead)->ArgName("recycled")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MinTime(3);

}  // namespace

int main(int argc, char** argv) { return runWindowBenchmarks(argc, argv); }
