// The transport against its model: named sequences that once went wrong, heard on the
// sink's monitor, then random ones, a share of them heard too. A random one that fails prints its seed and a
// shrunk form to keep as a named row. SONELKA_SEQUENCE_SEED=<n> runs that one seed alone (in every shard);
// SONELKA_SEQUENCE="open:a, play, ..." runs those steps in place of the named rows.

#include "support/transport_sequence.h"

#include <gtest/gtest.h>

#include <memory>

#include "support/pulse_server.h"

namespace sonelka::testing {
namespace {

class TransportSequenceTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<PulseServer>();
    server_->start();
    folder_ = std::make_unique<TempFolder>();
    tracks_ = std::make_unique<SequenceTracks>(*folder_);
  }
  static void TearDownTestSuite() {
    tracks_.reset();
    folder_.reset();
    server_.reset();
  }
  void SetUp() override {
    ASSERT_TRUE(server_->isRunning()) << server_->log().toStdString();
    ASSERT_TRUE(tracks_->ready());
  }

  static inline std::unique_ptr<PulseServer> server_;
  static inline std::unique_ptr<TempFolder> folder_;
  static inline std::unique_ptr<SequenceTracks> tracks_;
};

struct FoundSequence {
  const char* name;
  const char* steps;
};

const FoundSequence kFoundSequences[] = {
    // A report made before the pause was aged as if the stream had played on: the play
    // after it ended 0.8 s early. The Stop button also left the track where it stopped.
    {"PauseThenStopButtonThenPlayPlaysTheWholeTrack",
     "open:b, play, wait:800, pause, stopbutton, play, wait:1200"},
    {"TwoStopsThenPlayPlaysTheWholeTrack", "open:b, play, wait:800, stopbutton, stopbutton, play, wait:1200"},
    {"PlayAfterStopCommandGoesOnFromWhereItStopped", "open:b, play, wait:500, stop, play, wait:900"},
    // The server keeps only the last drain asked of a stream, so a counted one never came
    // and the stream played on uncorked after the end.
    {"AfterStopsAndAPauseTheEndComesAndTheStreamGoesQuiet",
     "open:a, play, wait:300, stop, play, wait:200, pause, stop, play, wait:900"},
    {"APauseDuringTheTailOfTheTrackBeforeHoldsBoth",
     "open:a, play, wait:600, open:b, play, pause, wait:300, pause"},
    {"AShortTrackBehindATailIsHeardAndEnds", "open:a, play, wait:560, open:short, play, wait:400"},
    {"AChangeOfFormatDuringTheTailWaitsForIt", "open:a, play, wait:560, open:c, play, wait:900"},
    {"SeekWhilePausedStartsThereAtTheNextPlay", "open:b, play, wait:300, pause, seek:900, play, wait:400"},
    {"PrevWhilePausedStopsAtTheStart", "open:a, play, wait:200, pause, prev, play, wait:300"},
    {"ADamagedOpenDuringATailLeavesNothingOpen", "open:a, play, wait:560, open:damaged, play, wait:300"},
    // Plays replaced or cut within a sink block of their start: heard as a fragment or
    // not at all, and what follows them is heard whole.
    {"APrevJustAfterPlayIsHeardFromTheStartOnce",
     "open:a, next, wait:175, stopbutton, wait:641, seek:703, open:a, play, prev"},
    {"PlaysReplacedAtOnceAreHeardOnce", "open:a, pause, pause, play, wait:18, play, play, wait:539"},
    // A Play that replaces one waiting behind the retired stream of another format cuts
    // only its own stream: the tail before it is heard out, then the track.
    {"APlayReplacedBehindARetiredTailWaitsForIt", "open:a, play, seek:439, close, open:c, play, play"},
    // Two changes of format within the tail of a track: the tail still plays out (the
    // stream of the one between, which never played, once took it with it).
    {"TwoChangesOfFormatWithinATailKeepIt",
     "open:a, stopbutton, prev, seek:985, seek:367, play, seek:370, open:c, open:a, play, wait:429, "
     "wait:847"},
    // A retired stream whose drain has ended is timed on until its tail has been heard,
    // also when what waited behind it is paused or cut: then it goes, and the sink
    // falls quiet.
    {"ADrainedStreamGoesWhenNothingWaitsBehindIt",
     "open:c, play, wait:573, open:b, next, play, pause, next, open:c, wait:830, wait:268, next"},
    // Fragments of plays cut at once, between whole ones.
    {"FragmentsOfCutPlaysBetweenWholeOnes",
     "open:b, play, seek:488, wait:693, play, play, prev, wait:15, open:a, wait:66, open:short, wait:350, "
     "next"},
    {"AShortStretchHeardABlockLonger",
     "open:a, play, wait:49, open:short, pause, open:b, stopbutton, play, close, prev, play, prev"},
    {"APlayFromWhereAStopLeftItMayJoinIt",
     "open:a, stop, wait:106, wait:70, play, wait:257, stop, stop, play"},
    {"APauseDuringTheTailBeforeHoldsItsTrackUnheard",
     "open:a, next, pause, play, play, stop, prev, play, wait:643, open:a, play, pause, seek:8"},
    {"APlayRightAtAJoinMayBreakIt", "open:b, play, wait:80, wait:273, wait:571, play, wait:105, play"},
    {"TheLastMsOfATrackCutAtOnce",
     "open:short, seek:818, wait:677, pause, wait:309, seek:118, play, seek:791, close, wait:823, open:b"},
    // A Play from where the running one is may join it without a break.
    {"APlayFromWhereTheLastOneWasMayJoinIt",
     "open:short, open:b, stop, play, wait:96, play, wait:319, stopbutton"},
};

TEST_F(TransportSequenceTest, FoundSequencesMatchTheModel) {
  std::vector<FoundSequence> rows(std::begin(kFoundSequences), std::end(kFoundSequences));
  const QByteArray given = qgetenv("SONELKA_SEQUENCE");
  if (!given.isEmpty()) rows = {{"SONELKA_SEQUENCE", given.constData()}};
  for (const FoundSequence& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<Sequence> sequence = parseSequence(row.steps);
    ASSERT_TRUE(sequence.has_value()) << row.steps;
    const std::optional<std::string> failure = runSequence(*sequence, *tracks_, *server_, true);
    EXPECT_FALSE(failure.has_value()) << row.steps << "\n" << failure.value_or("");
  }
}

// Shards, so that ctest runs them side by side; each shard has seeds of its own.
constexpr int kShards = 8;
constexpr int kSequencesPerShard = 20;

class RandomTransportSequences : public TransportSequenceTest, public ::testing::WithParamInterface<int> {};

TEST_P(RandomTransportSequences, MatchTheModel) {
  std::vector<unsigned> seeds;
  if (const QByteArray one = qgetenv("SONELKA_SEQUENCE_SEED"); !one.isEmpty()) {
    seeds.push_back(one.toUInt());
  } else {
    for (int i = 0; i < kSequencesPerShard; ++i)
      seeds.push_back(static_cast<unsigned>(GetParam() * 1000 + i));
  }
  for (const unsigned seed : seeds) {
    std::mt19937 random(seed);
    // Every seed a sequence checked step by step; every fifth also a row of tracks, heard
    // on the monitor, the share of the runs whose sound is checked sample for sample.
    // (The soak, bench/transport_soak_bench, hears every sequence it can.)
    std::vector<std::pair<Sequence, bool>> runs{{randomSequence(random), false}};
    if (seed % 5 == 0) runs.emplace_back(joinSequence(random), true);
    for (const auto& [sequence, listen] : runs) {
      const std::optional<std::string> failure = runSequence(sequence, *tracks_, *server_, listen);
      if (!failure) continue;
      const Sequence shorter = shrink(sequence, *tracks_, *server_, 12);
      ADD_FAILURE() << "seed " << seed << ": " << *failure << "\n  sequence: " << describe(sequence)
                    << "\n  shrunk:   " << describe(shorter) << "\n  shrunk run: "
                    << runSequence(shorter, *tracks_, *server_, listen).value_or("passed this time");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Shards, RandomTransportSequences, ::testing::Range(0, kShards));

}  // namespace
}  // namespace sonelka::testing
