// The whole program's random sequences at length: the sequences of the suite's
// tests/sound/program_sequence_test.cpp (user actions on the windows, media keys and
// hand-overs, over the real transport), many more of them, each heard on the monitor.
// Reports the divergences from the models (with their seeds and steps), the joins of
// whole tracks heard back to back, how many of them broke, and the joins to a new
// stream (a change of format) with the longest silence at one.
//
//   program_soak_bench [FIRST_SEED [COUNT]]     (defaults 0 and 500)
//
// One private sound server and session bus a process; run several side by side over
// separate seed ranges (bench/README.md shows how) and add up.

#include <QApplication>
#include <QElapsedTimer>
#include <cstdio>
#include <cstdlib>

#include "support/monitor_recorder.h"
#include "support/program_sequence.h"
#include "support/pulse_server.h"
#include "support/session_bus.h"

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  const unsigned first = argc > 1 ? static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10)) : 0;
  const unsigned count = argc > 2 ? static_cast<unsigned>(std::strtoul(argv[2], nullptr, 10)) : 500;
  sonelka::testing::SessionBus bus;  // before anything touches the session bus
  if (!bus.start()) {
    std::fprintf(stderr, "the session bus did not start\n");
    return 1;
  }
  sonelka::testing::PulseServer server;
  if (!server.start()) {
    std::fprintf(stderr, "pulseaudio did not start:\n%s\n", server.log().toLocal8Bit().constData());
    return 1;
  }
  QElapsedTimer clock;
  clock.start();
  unsigned divergences = 0;
  sonelka::testing::HeardFigures figures;
  for (unsigned seed = first; seed < first + count; ++seed) {
    const sonelka::testing::ProgramSequence sequence = sonelka::testing::randomProgramSequence(seed);
    const std::optional<std::string> failure = sonelka::testing::runProgramSequence(sequence, &figures);
    if (failure) {
      ++divergences;
      std::printf("seed %u: %s\n  %s\n", seed, failure->c_str(),
                  sonelka::testing::describe(sequence).c_str());
    }
    std::fflush(stdout);
  }
  std::printf(
      "sequences %u, divergences %u, joins %d, broken joins %d, joins to a new stream %d, longest "
      "silence at one %.2f ms, %.0f s\n",
      count, divergences, figures.joins, figures.brokenJoins, figures.streamChanges,
      static_cast<double>(figures.longestStreamChangeGap) * 1000.0 / sonelka::testing::MonitorRecorder::kRate,
      static_cast<double>(clock.elapsed()) / 1000.0);
  return divergences == 0 ? 0 : 2;
}
