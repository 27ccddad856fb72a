// The whole program against the player model over the transport model, heard on the
// sink's monitor: named sequences, then random ones in shards. A random one that
// diverges prints its seed and its steps, to keep as a named row.
// SONELKA_SEQUENCE_SEED=<n> starts the random ones at that seed (in every shard),
// SONELKA_SEQUENCES=<n> runs that many a shard, and SONELKA_SEQUENCE="2500 3000 | play,
// ..." runs those steps in place of them.

#include "support/program_sequence.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/pulse_server.h"
#include "support/session_bus.h"

namespace sonelka::testing {
namespace {

class ProgramSequenceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    bus_ = std::make_unique<SessionBus>();  // before anything touches the session bus
    busStarted_ = bus_->start();
    server_ = std::make_unique<PulseServer>();
    server_->start();
  }
  static void TearDownTestSuite() {
    server_.reset();
    bus_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(busStarted_);
    ASSERT_TRUE(server_->isRunning()) << server_->log().toStdString();
  }

  static inline std::unique_ptr<SessionBus> bus_;
  static inline bool busStarted_ = false;
  static inline std::unique_ptr<PulseServer> server_;
};

struct FoundSequence {
  const char* name;
  const char* steps;
};

void PrintTo(const FoundSequence& row, std::ostream* out) { *out << row.steps; }

// Track lengths (m: mono, u: 8-bit), then the steps; the program starts in repeat ALL.
const FoundSequence kFoundSequences[] = {
    // Two tracks in a loop, started by Play and by a double-click: each heard to its last
    // sample on every lap.
    {"ALoopOfTwoPlaysEachTrackWhole", "3000 3000 | play, wait:6500"},
    {"ALoopStartedByADoubleClickPlaysEachTrackWhole", "3000 3000 | dbl:a, wait:6500"},
    {"ALoopOfTwoFormatsPlaysEachTrackWhole", "3000m 3000u | play, wait:6500"},
    // A change of format after a track shorter than a second: no more silence than after
    // a longer one.
    {"AChangeOfFormatAfterAShortTrack", "500m 3000 | play, wait:900"},
    // A track longer than the first buffer and a refill, opened by the desktop's OpenUri
    // in repeat ONE: its end is reported at its end, not a refill early.
    {"AnOpenUriTrackEndsAtItsEnd", "3840 450 | ONE, openuri:a, wait:714, wait:698, play, wait:2108"},
    // Tracks shorter than the end lead, and one longer than the server's buffer.
    {"TwelveShortTracksFollowOneAnother",
     "300 300 300 300 300 300 300 300 300 300 300 300 | dbl:c, wait:2500"},
    {"ATrackLongerThanTheBufferIsHeardWhole", "30000 500m | dbl:a, wait:30700"},
    // Next is the track's end: the rules of the end apply.
    {"NextInRepeatAllPlaysTheNextTrack", "1500 1200 | play, wait:400, next, wait:1500"},
    {"NextInRepeatOnePlaysTheSameAgain", "1500 1200 | ONE, play, wait:400, next, wait:1800"},
    {"NextInRepeatSelectedPlaysTheNextSelected",
     "1200 900 1000 | SEL, ctrl:c, play, wait:400, next, wait:1300"},
    {"NextWithoutRepeatStopsAtTheEnd", "1500 1200 | ALL, play, wait:400, next, wait:800, play, wait:1700"},
    // A later start's --play and the sound menu's OpenUri play the file at once.
    {"PlayHandedToAPlayingCopyPlaysAtOnce", "2000 1500 | play, wait:400, handplay:b, wait:1800"},
    {"OpenUriToAPlayingCopyPlaysAtOnce", "2000 1500 | play, wait:400, openuri:b, wait:1800"},
    // Prev while the next track waits behind the tail of the one before, of another
    // format: that one again, after its own tail, on a stream of its own.
    {"APrevBehindTheTailOfItsOwnTrackPlaysAfterIt", "1330 330m 310 | mnext, wait:150, prev, wait:1500"},
    // Next while the next track waits behind the tail of the one before, of another
    // format: the tail plays out, and the track after Next's follows it.
    {"ANextWithinATailPlaysBehindIt", "460 3040u | dbl:a, wait:300, next, wait:700"},
    // The media keys.
    {"MediaKeysStartAndSkip", "1500 1200 | mplay, wait:400, mnext, wait:1500, mprev, wait:300"},
};

class FoundProgramSequence : public ProgramSequenceTest,
                             public ::testing::WithParamInterface<FoundSequence> {};

TEST_P(FoundProgramSequence, MatchesTheModels) {
  const std::optional<ProgramSequence> sequence = parseProgramSequence(GetParam().steps);
  ASSERT_TRUE(sequence.has_value()) << GetParam().steps;
  const std::optional<std::string> failure = runProgramSequence(*sequence);
  EXPECT_FALSE(failure.has_value()) << GetParam().steps << "\n" << failure.value_or("");
}

INSTANTIATE_TEST_SUITE_P(Table, FoundProgramSequence, ::testing::ValuesIn(kFoundSequences),
                         [](const auto& row) { return std::string(row.param.name); });

// Shards, so that ctest runs them side by side; each shard has seeds of its own.
constexpr int kShards = 4;
constexpr int kSequencesPerShard = 3;

class RandomProgramSequences : public ProgramSequenceTest, public ::testing::WithParamInterface<int> {};

TEST_P(RandomProgramSequences, MatchTheModels) {
  const unsigned first = qEnvironmentVariableIsSet("SONELKA_SEQUENCE_SEED")
                             ? static_cast<unsigned>(qEnvironmentVariableIntValue("SONELKA_SEQUENCE_SEED"))
                             : static_cast<unsigned>(GetParam() * 1000);
  const int count = qEnvironmentVariableIsSet("SONELKA_SEQUENCES")
                        ? qEnvironmentVariableIntValue("SONELKA_SEQUENCES")
                        : kSequencesPerShard;
  if (const QByteArray given = qgetenv("SONELKA_SEQUENCE"); !given.isEmpty()) {
    const std::optional<ProgramSequence> sequence = parseProgramSequence(given.toStdString());
    ASSERT_TRUE(sequence.has_value()) << given.toStdString();
    const std::optional<std::string> failure = runProgramSequence(*sequence);
    EXPECT_FALSE(failure.has_value()) << *failure;
    return;
  }
  for (unsigned seed = first; seed < first + static_cast<unsigned>(count); ++seed) {
    const ProgramSequence sequence = randomProgramSequence(seed);
    const std::optional<std::string> failure = runProgramSequence(sequence);
    if (failure)
      ADD_FAILURE() << "seed " << seed << " (SONELKA_SEQUENCE_SEED=" << seed
                    << " SONELKA_SEQUENCES=1): " << *failure << "\n  sequence: " << describe(sequence);
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomProgramSequences, ::testing::Range(0, kShards));

}  // namespace
}  // namespace sonelka::testing
