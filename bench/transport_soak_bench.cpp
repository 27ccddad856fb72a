// The transport's random sequences at length: the sequences of the suite's model test,
// many more of them, every other one a row of tracks played one behind the other, each
// heard on the monitor where its tracks allow. Reports the
// divergences from the model (with their seeds), the joins of whole tracks heard back to
// back and how many of them broke (a track played to its end must be heard to its last
// sample, or the sequence diverges).
//
//   transport_soak_bench [FIRST_SEED [COUNT]]     (defaults 0 and 20000)
//
// One private server a process; run several side by side over separate seed ranges
// (bench/README.md shows how) and add up.

#include <QCoreApplication>
#include <cstdio>
#include <cstdlib>

#include "support/pulse_server.h"
#include "support/temp_env.h"
#include "support/transport_sequence.h"

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const unsigned first = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 0;
  const unsigned count = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 20000;
  sonelka::testing::PulseServer server;
  if (!server.start()) {
    std::fprintf(stderr, "pulseaudio did not start:\n%s\n", server.log().toLocal8Bit().constData());
    return 1;
  }
  sonelka::testing::TempFolder folder;
  const sonelka::testing::SequenceTracks tracks(folder);
  if (!tracks.ready()) return 1;
  unsigned divergences = 0;
  unsigned heardRuns = 0;
  sonelka::testing::HeardFigures figures;
  for (unsigned seed = first; seed < first + count; ++seed) {
    std::mt19937 random(seed);
    // Every other one a row of tracks, so joins are many.
    const sonelka::testing::Sequence sequence =
        seed % 2 == 0 ? sonelka::testing::randomSequence(random) : sonelka::testing::joinSequence(random);
    if (sonelka::testing::canListen(sequence)) ++heardRuns;
    const std::optional<std::string> failure =
        sonelka::testing::runSequence(sequence, tracks, server, true, &figures);
    if (failure) {
      ++divergences;
      std::printf("seed %u: %s\n  %s\n", seed, failure->c_str(),
                  sonelka::testing::describe(sequence).c_str());
    }
    std::fflush(stdout);
  }
  std::printf("sequences %u, heard %u, divergences %u, joins %d, broken joins %d\n", count, heardRuns,
              divergences, figures.joins, figures.brokenJoins);
  return divergences == 0 ? 0 : 2;
}
