// Resident memory over 500 track changes, each showing another 4000 x 3000 picture: it
// stays flat when the previous picture is freed. Twenty different pictures take turns
// (five hundred of that size would fill the disk for nothing). Prints one row per
// checkpoint.
#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "companion/picture_window.h"
#include "picture_fixtures.h"
#include "playback/player.h"
#include "support/program_fixture.h"
#include "support/pump.h"

namespace {

using sonelka::testing::ProgramFixture;

constexpr int kPictures = 20;
constexpr int kChanges = 500;

// Reads the status file word by word until the VmRSS: label; the word after it is the figure in
// KiB. Gives -1 when the file cannot be opened or has no such label.
long residentKiB() {
  std::ifstream status("/proc/self/status");
  std::string field;
  while (status >> field) {
    if (field == "VmRSS:") {
      long kib = 0;
      status >> kib;
      return kib;
    }
  }
  return -1;
}

}  // namespace

int main(int argc, char** argv) {
  // Has to come before the QApplication, whose constructor picks the platform plugin; the 1
  // overrides a value already in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  ProgramFixture fixture;
  const QString folder = fixture.files.makeFolder(QStringLiteral("music"));
  QStringList tracks;
  for (int i = 0; i < kPictures; ++i) {
    // Padded to two digits, Track00 to Track19, so that order by name is also order by number.
    const QString base = QStringLiteral("music/Track%1").arg(i, 2, 10, QChar(u'0'));
    fixture.files.write(base + QStringLiteral(".wav"), {});
    fixture.files.write(base + QStringLiteral(".JPG"), jpegOfSquares(4000, 3000, 100, i));
    tracks << fixture.files.file(base + QStringLiteral(".wav"));
  }
  fixture.writeSettings({QStringLiteral("Directry=") + folder, QStringLiteral("GrpDsp.Show=-1")});
  sonelka::Program& program = fixture.start();
  // Row 0 is the baseline, so the picture read under way at the start is waited for first.
  sonelka::testing::pumpUntil([&] { return !program.form<sonelka::PictureWindow>().readingPicture(); },
                              10000);
  std::printf("| track changes | resident memory |\n|---|---|\n");
  std::printf("| 0 | %ld KiB |\n", residentKiB());
  // Counting from 1 makes the first load tracks[1]; change 20 wraps to tracks[0], and 500 changes
  // load each track 25 times.
  for (int change = 1; change <= kChanges; ++change) {
    program.player().LoadTrack(tracks[change % kPictures]);
    sonelka::PictureWindow& picture = program.form<sonelka::PictureWindow>();
    sonelka::testing::pumpUntil([&] { return !picture.readingPicture(); }, 10000);
    picture.repaint();
    QCoreApplication::processEvents();
    // Prints at 1, 10, 100, 200, 300, 400 and 500. At 32 bits a pixel a picture takes 46875 KiB,
    // so one kept per change would show between rows.
    if (change == 1 || change == 10 || change % 100 == 0)
      std::printf("| %d | %ld KiB |\n", change, residentKiB());
  }
  return 0;
}
