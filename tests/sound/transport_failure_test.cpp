// What goes wrong under the transport: no server, the server dying mid-track, the file
// deleted or cut short while it plays. Each test has a server of its own to stop.

#include <QFile>

#include "sound_fixture.h"

namespace sonelka::testing {
namespace {

using platform::TransportMode;
namespace transport_error = platform::transport_error;

class TransportFailureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    transport = std::make_unique<platform::PulseTransport>();
    QObject::connect(transport.get(), &platform::Transport::completion,
                     [this](int code) { completions.push_back(code); });
    ToneSpec spec;
    spec.frames = 3 * spec.rate;
    path = folder.file(QStringLiteral("three_seconds.wav"));
    ASSERT_TRUE(writeTone(path, spec));
  }

  int openFile(const QString& file) {
    transport->setFileName(file);
    return transport->command(QStringLiteral("Open"));
  }
  bool waitForPosition(qint64 atLeastMs) {
    return pumpUntil([&] { return transport->position() >= atLeastMs; }, kWaitMs);
  }
  bool waitForCompletions(int count) {
    return pumpUntil([&] { return static_cast<int>(completions.size()) >= count; }, kWaitMs);
  }

  PulseServer server;
  TempFolder folder;
  QString path;
  std::unique_ptr<platform::PulseTransport> transport;
  std::vector<int> completions;
};

TEST_F(TransportFailureTest, NoServerGives30263UntilOneIsBack) {
  server.stop();
  EXPECT_EQ(openFile(path), transport_error::kNoDevice);
  EXPECT_EQ(transport->modeValue(), 524);
  EXPECT_EQ(transport->fileName(), QString());  // nothing open, so no name
  // A file problem is told before the server is looked for.
  EXPECT_EQ(openFile(folder.file(QStringLiteral("missing.wav"))), transport_error::kFileNotFound);

  ASSERT_TRUE(server.start()) << server.log().toStdString();
  ASSERT_EQ(openFile(path), transport_error::kNone);
  transport->command(QStringLiteral("Play"));
  EXPECT_TRUE(waitForPosition(100));
}

struct LossCase {
  const char* name;
  bool play;
  bool pause;
  std::vector<int> completions;
  int told;  // soundServerLost raised
};

const LossCase kLossCases[] = {
    {"while playing", true, false, {4}, 1},
    {"while paused", true, true, {4}, 1},
    {"while open and stopped", false, false, {}, 0},
};

// The track stays open and stopped; Play while no server answers plays nothing and tells
// nothing more; once a server is back, Play plays from where the sound stopped.
TEST_F(TransportFailureTest, ServerKilledUnderTheTrackLeavesItReadyForTheNextServer) {
  int told = 0;
  QObject::connect(transport.get(), &platform::Transport::soundServerLost, [&] { ++told; });
  for (const LossCase& row : kLossCases) {
    SCOPED_TRACE(row.name);
    completions.clear();
    told = 0;
    ASSERT_TRUE(server.start()) << server.log().toStdString();
    ASSERT_EQ(openFile(path), transport_error::kNone);
    qint64 heardAt = 0;
    if (row.play) {
      transport->command(QStringLiteral("Play"));
      ASSERT_TRUE(waitForPosition(300));
      heardAt = transport->position();
    }
    if (row.pause) transport->pause();

    server.kill();
    EXPECT_TRUE(pumpUntil([&] { return transport->modeValue() == 525; }, kWaitMs));
    pumpFor(200);  // nothing more may follow
    EXPECT_EQ(completions, row.completions);
    EXPECT_EQ(told, row.told);
    EXPECT_EQ(transport->fileName(), path);
    EXPECT_GE(transport->position(), heardAt);
    EXPECT_LT(transport->position(), heardAt + 1000);

    transport->command(QStringLiteral("Play"));
    EXPECT_EQ(transport->modeValue(), 525);
    transport->command(QStringLiteral("Play"));
    pumpFor(100);
    EXPECT_EQ(told, 1);  // once, however often the user presses Play

    ASSERT_TRUE(server.start()) << server.log().toStdString();
    const qint64 resumeAt = transport->position();
    transport->command(QStringLiteral("Play"));
    EXPECT_EQ(transport->modeValue(), 526);
    EXPECT_TRUE(waitForPosition(resumeAt + 200));
    transport->command(QStringLiteral("Close"));
    EXPECT_TRUE(waitForCompletions(static_cast<int>(row.completions.size()) + 1));  // the Close's 4
    server.kill();
  }
}

// Another server than the one lost: the next Open reaches it.
TEST_F(TransportFailureTest, AnotherServerTakesTheNextOpen) {
  int told = 0;
  QObject::connect(transport.get(), &platform::Transport::soundServerLost, [&] { ++told; });
  ASSERT_EQ(openFile(path), transport_error::kNone);
  transport->command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(200));
  server.kill();
  ASSERT_TRUE(pumpUntil([&] { return told == 1; }, kWaitMs));
  EXPECT_EQ(openFile(path), transport_error::kNoDevice);

  PulseServer other;  // points this process at its own address
  ASSERT_TRUE(other.start()) << other.log().toStdString();
  ASSERT_EQ(openFile(path), transport_error::kNone);
  transport->command(QStringLiteral("Play"));
  EXPECT_TRUE(waitForPosition(200));
  EXPECT_EQ(other.sinkInputCount(), 1);
  transport->command(QStringLiteral("Close"));
  EXPECT_EQ(told, 1);
}

TEST_F(TransportFailureTest, DeletedFilePlaysOnToItsEnd) {
  ASSERT_EQ(openFile(path), transport_error::kNone);
  transport->command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(200));
  ASSERT_TRUE(QFile::remove(path));
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(completions, std::vector<int>{1});
  EXPECT_EQ(transport->position(), 3000);
  EXPECT_EQ(openFile(path), transport_error::kFileNotFound);
}

// The transport reads about two seconds ahead; a cut beyond that is where the sound ends.
TEST_F(TransportFailureTest, FileCutShortWhilePlayingEndsThere) {
  ToneSpec spec;
  spec.frames = 8 * spec.rate;
  const QString longer = folder.file(QStringLiteral("eight_seconds.wav"));
  ASSERT_TRUE(writeTone(longer, spec));
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start());
  ASSERT_EQ(openFile(longer), transport_error::kNone);
  transport->command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(100));
  QFile file(longer);
  ASSERT_TRUE(file.resize(44 + 44100 * 4 * 4));  // the header and four seconds of samples
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(completions, std::vector<int>{1});
  EXPECT_EQ(transport->modeValue(), 525);
  ASSERT_TRUE(waitUntilQuietAfterSound(recorder));
  const SoundSpan span = findSound(recorder.stop(), MonitorRecorder::kChannels, kLoud);
  EXPECT_NEAR(framesToMs(span.lastFrame - span.firstFrame), 4000.0, 5.0);
}

}  // namespace
}  // namespace sonelka::testing
