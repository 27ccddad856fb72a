// Quiet when idle: whenever nothing plays, the server may suspend the sink, as after a
// fresh start. The server here suspends a sink one second after its last stream stops.

#include "sound_fixture.h"

namespace sonelka::testing {
namespace {

constexpr char kSink[] = "sonelka_a";

class TransportIdleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.suspendIdleSinksAfter(1);
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    ToneSpec spec;
    spec.frames = 3 * spec.rate;
    path = folder.file(QStringLiteral("three_seconds.wav"));
    ASSERT_TRUE(writeTone(path, spec));
    ToneSpec shortSpec;
    shortSpec.frames = shortSpec.rate / 2;
    shortPath = folder.file(QStringLiteral("half_second.wav"));
    ASSERT_TRUE(writeTone(shortPath, shortSpec));
    QObject::connect(&transport, &platform::Transport::completion,
                     [this](int code) { completions.push_back(code); });
  }

  bool sinkReaches(const char* state) {
    return pumpUntil([&] { return server.sinkState(kSink) == QLatin1String(state); }, kWaitMs);
  }
  void playUntilRunning(const QString& file) {
    transport.setFileName(file);
    ASSERT_EQ(transport.command(QStringLiteral("Open")), 0);
    transport.command(QStringLiteral("Play"));
    ASSERT_TRUE(sinkReaches("RUNNING"));
  }

  PulseServer server;
  TempFolder folder;
  QString path;
  QString shortPath;
  platform::PulseTransport transport;
  std::vector<int> completions;
};

struct IdleCase {
  const char* name;
  void (*stopPlaying)(platform::Transport&);
};

const IdleCase kIdleCases[] = {
    {"Stop", [](platform::Transport& transport) { transport.command(QStringLiteral("Stop")); }},
    {"Pause",
     [](platform::Transport& transport) { transport.pressButton(platform::TransportButton::Pause); }},
    {"Close", [](platform::Transport& transport) { transport.command(QStringLiteral("Close")); }},
    {"Next", [](platform::Transport& transport) { transport.pressButton(platform::TransportButton::Next); }},
};

TEST_F(TransportIdleTest, SinkSuspendsWhenThePlayIsCutShort) {
  for (const IdleCase& row : kIdleCases) {
    SCOPED_TRACE(row.name);
    playUntilRunning(path);
    row.stopPlaying(transport);
    EXPECT_TRUE(sinkReaches("SUSPENDED")) << server.sinkState(kSink).toStdString();
  }
  // Playing again wakes it, on the stream kept all along.
  playUntilRunning(path);
  EXPECT_EQ(transport.streamsCreated(), 1);
}

// The last track's tail plays out, then the stream goes quiet; the same stream takes the
// next Play later.
TEST_F(TransportIdleTest, SinkSuspendsAfterTheLastTrackEnds) {
  for (const bool closeAfterEnd : {false, true}) {
    SCOPED_TRACE(closeAfterEnd ? "closed after its end" : "left open");
    completions.clear();
    playUntilRunning(shortPath);
    ASSERT_TRUE(pumpUntil([&] { return !completions.empty(); }, kWaitMs));
    EXPECT_EQ(completions, std::vector<int>{1});
    if (closeAfterEnd) transport.command(QStringLiteral("Close"));
    EXPECT_TRUE(sinkReaches("SUSPENDED")) << server.sinkState(kSink).toStdString();
  }
  EXPECT_EQ(transport.streamsCreated(), 1);
}

TEST_F(TransportIdleTest, AnOpenTrackThatNeverPlayedKeepsTheSinkSuspended) {
  ASSERT_TRUE(sinkReaches("SUSPENDED"));
  transport.setFileName(path);
  ASSERT_EQ(transport.command(QStringLiteral("Open")), 0);
  pumpFor(1500);
  EXPECT_EQ(server.sinkState(kSink), u"SUSPENDED");
}

}  // namespace
}  // namespace sonelka::testing
