#pragma once
// A folder of n empty WAVE files and n/5 other files for the playlist benchmarks: names
// in mixed case and added in a shuffled order, so the sort has real work.
#include <QString>

#include "support/program_fixture.h"

namespace sonelka::bench {

inline QString makeBigFolder(testing::ProgramFixture& fixture, int waves) {
  const QString name = QStringLiteral("scan%1").arg(waves);
  const QString folder = fixture.files.makeFolder(name);
  for (int i = 0; i < waves; ++i) {
    const int key = (i * 7919) % waves;
    fixture.files.write(
        name + QStringLiteral("/Track %1 %2.%3").arg(key % 97).arg(key).arg(i % 3 ? u"wav" : u"WAV"), {});
    if (i % 5 == 0) fixture.files.write(name + QStringLiteral("/notes %1.txt").arg(i), {});
  }
  return folder;
}

}  // namespace sonelka::bench
