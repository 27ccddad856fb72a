// Track changes as the player makes them: at completion 1 it closes, opens the next file
// and plays it at once. Tracks of one format must follow without a gap on one stream;
// a change of format must lose nothing of either track.

#include <QTimer>

#include "sound_fixture.h"
#include "support/qt_printers.h"

namespace sonelka::testing {
namespace {

class TransportTrackChangeTest : public SoundTest {
 protected:
  // The player's LoadTrack and PlayTrack, in its order.
  void loadAndPlay(const QString& path) {
    transport.command(QStringLiteral("Close"));
    transport.setUpdateInterval(0);
    if (transport.modeValue() != 524) transport.command(QStringLiteral("Close"));
    transport.setFileName(path);
    EXPECT_EQ(transport.command(QStringLiteral("Open")), 0);
    transport.setTimeFormat(0);
    EXPECT_GT(transport.length(), 0);
    transport.command(QStringLiteral("Play"));
    transport.setUpdateInterval(1000);
  }

  // Plays the tracks one after another, each started from the end of the one before.
  QMetaObject::Connection playInARow(const QStringList& paths) {
    const QMetaObject::Connection next =
        QObject::connect(&transport, &platform::Transport::completion, &transport, [this, paths](int code) {
          if (code == 1 && static_cast<qsizetype>(completions.size()) < paths.size()) {
            loadAndPlay(paths[static_cast<qsizetype>(completions.size())]);
          }
        });
    loadAndPlay(paths.front());
    return next;
  }

  static std::vector<int16_t> samplesOf(const QByteArray& data) {
    const auto* first = reinterpret_cast<const int16_t*>(data.constData());
    return {first, first + data.size() / 2};
  }

  // Plays the tracks in a row: the sink must play each one's samples whole, each right
  // after the one before.
  void expectJoinedSampleForSample(const QStringList& paths,
                                   const std::vector<std::vector<int16_t>>& samples) {
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start());
    const QMetaObject::Connection next = playInARow(paths);
    ASSERT_TRUE(waitForCompletions(static_cast<int>(paths.size()), static_cast<int>(paths.size()) * kWaitMs));
    QObject::disconnect(next);
    ASSERT_TRUE(waitUntilQuietAfterSound(recorder));
    const std::vector<HeardTrack> heard = alignTracks(recorder.stop(), MonitorRecorder::kChannels, samples);
    ASSERT_EQ(heard.size(), samples.size());
    for (size_t i = 0; i < heard.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_GE(heard[i].firstFrame, 0);
      EXPECT_EQ(heard[i].matchedFrames,
                static_cast<long long>(samples[i].size()) / MonitorRecorder::kChannels);
    }
    for (size_t i = 1; i < heard.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(heard[i].firstFrame, heard[i - 1].firstFrame + heard[i - 1].matchedFrames);
    }
  }

  QString track(const QString& name, ToneSpec spec, qint64 ms, double frequency) {
    spec.frames = ms * spec.rate / 1000;
    spec.frequency = frequency;
    return tone(name, spec);
  }

  // Three tracks of ms in three formats, played in a row: each is heard whole and in
  // turn, on a stream of its own; toleranceMs on the loud time they add up to.
  void expectThreeFormatsHeardInTurn(qint64 ms, double toleranceMs) {
    ToneSpec floatMono48k;
    floatMono48k.encoding = WaveEncoding::Float32;
    floatMono48k.rate = 48000;
    floatMono48k.channels = 1;
    ToneSpec bytesMono22k;
    bytesMono22k.encoding = WaveEncoding::Pcm8;
    bytesMono22k.rate = 22050;
    bytesMono22k.channels = 1;
    const QString first = track(QStringLiteral("first.wav"), {}, ms, 440.0);
    const QString second = track(QStringLiteral("second.wav"), floatMono48k, ms, 660.0);
    const QString third = track(QStringLiteral("third.wav"), bytesMono22k, ms, 550.0);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    ASSERT_FALSE(third.isEmpty());
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start());

    playInARow({first, second, third});
    ASSERT_TRUE(waitForCompletions(3));
    EXPECT_EQ(completions, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(transport.streamsCreated(), 3);
    ASSERT_TRUE(waitUntilQuietAfterSound(recorder));
    // The retired streams have drained and gone.
    EXPECT_TRUE(pumpUntil([&] { return server_->sinkInputCount() == 1; }, kWaitMs));

    // Loud time adds up to the three tracks: no tail was lost and no two tracks overlapped.
    const std::vector<int16_t>& heard = recorder.stop();
    const int channels = MonitorRecorder::kChannels;
    long long loudFrames = 0;
    for (size_t f = 0; f * channels < heard.size(); ++f) {
      if (std::abs(heard[f * channels]) > kLoud) ++loudFrames;
    }
    EXPECT_NEAR(framesToMs(loudFrames), 3.0 * static_cast<double>(ms), toleranceMs);
  }
};

TEST_F(TransportTrackChangeTest, TracksOfOneFormatFollowWithoutAGapOnOneStream) {
  const QString first = track(QStringLiteral("first.wav"), {}, 700, 440.0);
  const QString second = track(QStringLiteral("second.wav"), {}, 700, 660.0);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start());
  int heardAfterTail = 0;
  QObject::connect(&transport, &platform::Transport::trackAudible, [&] { ++heardAfterTail; });

  playInARow({first, second, first});
  ASSERT_TRUE(waitForCompletions(3));
  EXPECT_EQ(completions, (std::vector<int>{1, 1, 1}));
  EXPECT_EQ(transport.streamsCreated(), 1);
  // Each change was opened while the tail before it played, and told when it was heard.
  EXPECT_TRUE(pumpUntil([&] { return heardAfterTail == 2; }, kWaitMs));
  EXPECT_EQ(server_->sinkInputCount(), 1);
  ASSERT_TRUE(waitUntilQuietAfterSound(recorder));

  const std::vector<int16_t>& heard = recorder.stop();
  const int channels = MonitorRecorder::kChannels;
  const SoundSpan span = findSound(heard, channels, kLoud);
  EXPECT_NEAR(framesToMs(span.lastFrame - span.firstFrame), 2100.0, 5.0);
  EXPECT_LE(framesToMs(longestQuietRun(heard, channels, kLoud, span)), 20.0);
  const long long third = MonitorRecorder::kRate * 7 / 10;
  const SoundSpan middle{span.firstFrame + third + 1000, span.firstFrame + 2 * third - 1000};
  EXPECT_NEAR(frequencyOf(heard, channels, MonitorRecorder::kRate, middle), 660.0, 10.0);
}

// What the sink plays is the tracks' own samples back to back: no sample lost, repeated
// or put in between at a join (a late next track made a gap and a click; an early end
// report must not either).
TEST_F(TransportTrackChangeTest, TracksOfOneFormatJoinSampleForSample) {
  QStringList paths;
  std::vector<std::vector<int16_t>> samples;
  for (int i = 0; i < 5; ++i) {
    const QString path = track(QStringLiteral("join%1.wav").arg(i), {}, 1000, 330.0 + 110.0 * i);
    ASSERT_FALSE(path.isEmpty());
    samples.push_back(samplesOf(readDataChunk(path)));
    paths << path;
  }
  expectJoinedSampleForSample(paths, samples);
}

// A track shorter than the time its end is reported ahead must still be shown: its end
// is not reported before its own first sample is heard, so it becomes audible before the
// next one is opened, and each track in turn is shown as what plays.
TEST_F(TransportTrackChangeTest, TracksShorterThanTheEndLeadAreEachShownInTurn) {
  const QStringList paths = {
      track(QStringLiteral("long.wav"), {}, 700, 440.0), track(QStringLiteral("short.wav"), {}, 120, 550.0),
      track(QStringLiteral("shorter.wav"), {}, 40, 660.0), track(QStringLiteral("last.wav"), {}, 300, 770.0)};
  for (const QString& path : paths) ASSERT_FALSE(path.isEmpty());
  // What a player shows: the track it opens, at once unless a tail still plays, else
  // when the transport tells it is heard.
  QStringList shown;
  const auto openNext = [&](const QString& path) {
    loadAndPlay(path);
    if (!transport.previousTrackStillHeard()) shown << transport.fileName();
  };
  QObject::connect(&transport, &platform::Transport::trackAudible, &transport,
                   [&] { shown << transport.fileName(); });
  QObject::connect(&transport, &platform::Transport::completion, &transport, [&](int code) {
    if (code == 1 && static_cast<qsizetype>(completions.size()) < paths.size())
      openNext(paths[static_cast<qsizetype>(completions.size())]);
  });
  openNext(paths.front());
  ASSERT_TRUE(waitForCompletions(4));
  EXPECT_TRUE(pumpUntil([&] { return shown.size() >= paths.size(); }, kWaitMs));
  EXPECT_EQ(shown, paths);
}

TEST_F(TransportTrackChangeTest, CloseAfterTheEndLetsTheQueuedTailPlayOut) {
  const QString only = track(QStringLiteral("only.wav"), {}, 500, 440.0);
  ASSERT_FALSE(only.isEmpty());
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start());
  QObject::connect(&transport, &platform::Transport::completion, &transport, [this](int code) {
    if (code == 1) transport.command(QStringLiteral("Close"));
  });
  ASSERT_EQ(openFile(only), 0);
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(transport.modeValue(), 524);
  ASSERT_TRUE(waitUntilQuietAfterSound(recorder));
  const SoundSpan span = findSound(recorder.stop(), MonitorRecorder::kChannels, kLoud);
  EXPECT_NEAR(framesToMs(span.lastFrame - span.firstFrame), 500.0, 5.0);
}

TEST_F(TransportTrackChangeTest, AChangeOfFormatPlaysEachTrackWholeAndInTurn) {
  expectThreeFormatsHeardInTurn(500, 15.0);
}

// A stream that waited behind the retired one must not count the wait as played: its
// position starts when its track is heard, so the time label and the next end are right.
TEST_F(TransportTrackChangeTest, AfterAChangeOfFormatThePositionStartsWhenTheTrackIsHeard) {
  ToneSpec floatMono48k;
  floatMono48k.encoding = WaveEncoding::Float32;
  floatMono48k.rate = 48000;
  floatMono48k.channels = 1;
  const QString first = track(QStringLiteral("first.wav"), {}, 1000, 440.0);
  const QString second = track(QStringLiteral("second.wav"), floatMono48k, 1000, 660.0);
  ASSERT_FALSE(first.isEmpty());
  ASSERT_FALSE(second.isEmpty());
  constexpr int kSampleAfterMs = 400;
  std::vector<qint64> positions;
  QObject::connect(&transport, &platform::Transport::trackAudible, &transport, [&] {
    QTimer::singleShot(kSampleAfterMs, &transport, [&] { positions.push_back(transport.position()); });
  });
  playInARow({first, second, first, second});
  ASSERT_TRUE(waitForCompletions(4));
  ASSERT_TRUE(pumpUntil([&] { return positions.size() == 3; }, kWaitMs));
  for (const qint64 position : positions)
    EXPECT_NEAR(position, kSampleAfterMs, 100.0) << ::testing::PrintToString(positions);
}

// Shorter than the time the end is reported ahead: each stream waits behind the retired
// one, and its track must still be heard, not skipped (which would lose 100 ms). Under
// load the joins of such short tracks were seen to lose up to 20 ms.
TEST_F(TransportTrackChangeTest, VeryShortTracksOfChangingFormatsAreEachHeard) {
  expectThreeFormatsHeardInTurn(100, 45.0);
}

// FLAC, Vorbis and MP3 tracks of one sample format join as WAVE tracks do: what the sink
// plays is each one's decoded samples whole, back to back, with no encoder delay or padding
// in between.
TEST_F(TransportTrackChangeTest, TracksOfTheOtherFormatsJoinSampleForSample) {
  transport.setOtherFormats(true);
  const struct {
    const char* suffix;
    WaveContainer container;
  } formats[] = {{"flac", WaveContainer::Flac}, {"ogg", WaveContainer::Vorbis}, {"mp3", WaveContainer::Mp3}};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.suffix);
    completions.clear();
    QStringList paths;
    std::vector<std::vector<int16_t>> samples;
    for (int i = 0; i < 3; ++i) {
      ToneSpec spec;
      spec.container = format.container;
      const QString path = track(QStringLiteral("join%1.").arg(i) + QString::fromLatin1(format.suffix), spec,
                                 800, 330.0 + 110.0 * i);
      ASSERT_FALSE(path.isEmpty());
      samples.push_back(samplesOf(decodeToShorts(path)));
      ASSERT_EQ(samples.back().size(), static_cast<size_t>(spec.rate * 8 / 10 * 2));
      paths << path;
    }
    expectJoinedSampleForSample(paths, samples);
  }
}

}  // namespace
}  // namespace sonelka::testing
