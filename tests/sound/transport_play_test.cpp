// Playing: what reaches the sink, the completion codes, position, pause, Prev and Next.

#include "sound_fixture.h"

namespace sonelka::testing {
namespace {

using platform::TransportMode;

class TransportPlayTest : public SoundTest {
 protected:
  // Writes a tone of the given length at ToneSpec's default rate; 500 ms at 44100 Hz gives 22050
  // frames. Length and frequency make up the file name, so two calls with the same values in one
  // folder name the same file.
  QString toneOf(qint64 ms, double frequency = 440.0) {
    ToneSpec spec;
    spec.frames = ms * spec.rate / 1000;
    spec.frequency = frequency;
    return tone(QStringLiteral("tone_%1_%2.wav").arg(ms).arg(frequency), spec);
  }
  // Runs the event loop until the position reaches the given time, and returns false after
  // kWaitMs. The position may already be past that time on return, so the tests compare it with
  // ranges.
  bool waitForPosition(qint64 atLeastMs) {
    return pumpUntil([&] { return transport.position() >= atLeastMs; }, kWaitMs);
  }
};

struct HeardCase {
  const char* name;
  ToneSpec spec;
  const char* streamSpec;  // what the server shows for our stream: the file's own format
};

// The tracks last 400 ms, the ADPCM one about 415 ms (1017 * 9 = 9153 frames at 22050 Hz). Three
// rows reach the server in another sample format than the file's: 64-bit float as 32-bit float,
// ADPCM and A-law as 16-bit PCM. Rate and channels stay those of the file.
const HeardCase kHeardCases[] = {
    {"pcm16_stereo_44k1",
     {WaveEncoding::Pcm16, WaveContainer::Wav, 44100, 2, 17640, 440.0},
     "s16le 2ch 44100Hz"},
    {"pcm8_mono_8k", {WaveEncoding::Pcm8, WaveContainer::Wav, 8000, 1, 3200, 500.0}, "u8 1ch 8000Hz"},
    {"pcm24_stereo_48k",
     {WaveEncoding::Pcm24, WaveContainer::Wav, 48000, 2, 19200, 660.0},
     "s24le 2ch 48000Hz"},
    {"pcm32_mono_96k",
     {WaveEncoding::Pcm32, WaveContainer::WavEx, 96000, 1, 38400, 880.0},
     "s32le 1ch 96000Hz"},
    {"float32_stereo_22k05",
     {WaveEncoding::Float32, WaveContainer::Wav, 22050, 2, 8820, 330.0},
     "float32le 2ch 22050Hz"},
    {"float64_mono_44k1",
     {WaveEncoding::Float64, WaveContainer::Wav, 44100, 1, 17640, 550.0},
     "float32le 1ch 44100Hz"},
    {"ima_adpcm_mono_22k05",
     {WaveEncoding::ImaAdpcm, WaveContainer::Wav, 22050, 1, 1017 * 9, 440.0},
     "s16le 1ch 22050Hz"},
    {"alaw_mono_8k", {WaveEncoding::ALaw, WaveContainer::Wav, 8000, 1, 3200, 400.0}, "s16le 1ch 8000Hz"},
};

TEST_F(TransportPlayTest, EveryEncodingReachesTheSinkInItsOwnFormat) {
  for (const HeardCase& row : kHeardCases) {
    SCOPED_TRACE(row.name);
    completions.clear();
    const QString path = tone(QString::fromLatin1(row.name) + QStringLiteral(".wav"), row.spec);
    ASSERT_FALSE(path.isEmpty());
    ASSERT_EQ(openFile(path), 0);
    // Asked before Play: the stream must exist in the track's format as soon as the file is open.
    EXPECT_TRUE(
        server_->pactl({QStringLiteral("list"), QStringLiteral("sink-inputs")})
            .contains(QStringLiteral("Sample Specification: ") + QString::fromLatin1(row.streamSpec)));

    // Recording starts before Play, so the first frames of the track are caught and the measured
    // length is whole.
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start());
    transport.command(QStringLiteral("Play"));
    EXPECT_EQ(transport.modeValue(), 526);
    ASSERT_TRUE(waitForCompletions(1));
    EXPECT_EQ(completions, std::vector<int>{1});
    EXPECT_EQ(transport.modeValue(), 525);
    EXPECT_EQ(transport.position(), transport.length());

    // The end may be reported a little before the last sample is heard, so the recording runs on
    // until the sink falls quiet. Stopping it at the completion could cut the tail off.
    ASSERT_TRUE(waitUntilQuietAfterSound(recorder));
    const std::vector<int16_t>& heard = recorder.stop();
    const SoundSpan span = findSound(heard, MonitorRecorder::kChannels, kLoud);
    const double lengthMs = transport.length();
    EXPECT_NEAR(framesToMs(span.lastFrame - span.firstFrame), lengthMs, 15.0);
    // Two percent either way, 8.8 Hz for a 440 Hz tone. Samples played at a wrong rate or with a
    // wrong channel count would shift the pitch far more.
    EXPECT_NEAR(frequencyOf(heard, MonitorRecorder::kChannels, MonitorRecorder::kRate, span),
                row.spec.frequency, row.spec.frequency * 0.02);
    // The bound is about 4096 of 32767. It catches a tone that has the right pitch and length but
    // comes out much too quiet.
    EXPECT_GT(rmsOf(heard, MonitorRecorder::kChannels, span), 0.25 * 32767 * 0.5);
  }
}

// Two readings 300 ms apart must both lie inside the track and must grow. That rules out a
// position that stands still and one that jumps to the end when Play is given; at the end it must
// be exactly the length.
TEST_F(TransportPlayTest, PositionFollowsTheStreamClock) {
  const QString path = toneOf(2000);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(openFile(path), 0);
  transport.command(QStringLiteral("Play"));
  pumpFor(300);
  const qint64 first = transport.position();
  EXPECT_GT(first, 0);
  EXPECT_LT(first, 2000);
  pumpFor(300);
  const qint64 second = transport.position();
  EXPECT_GT(second, first);
  EXPECT_LT(second, 2000);
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(transport.position(), 2000);
}

TEST_F(TransportPlayTest, StopCutsThePlayShortWhereItIs) {
  const QString path = toneOf(3000);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(openFile(path), 0);
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start());
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(400));

  transport.command(QStringLiteral("Stop"));
  EXPECT_EQ(transport.modeValue(), 525);
  // Read right after Stop and compared again once the sink is quiet, so a position that still
  // creeps on after Stop is caught.
  const qint64 stoppedAt = transport.position();
  EXPECT_GE(stoppedAt, 400);
  EXPECT_LT(stoppedAt, 3000);
  ASSERT_TRUE(waitUntilQuietAfterSound(recorder, 500));
  // A play cut by Stop reports 4, and no 1 for an end may follow it.
  EXPECT_EQ(completions, std::vector<int>{4});
  EXPECT_EQ(transport.position(), stoppedAt);
  // The queued audio was dropped: far less than the track was heard.
  const SoundSpan span = findSound(recorder.stop(), MonitorRecorder::kChannels, kLoud);
  // Stopped at 420 ms, for example, less than 570 ms of the 3000 may be heard. The 150 ms leave
  // room for sound that had already left the stream.
  EXPECT_LT(framesToMs(span.lastFrame - span.firstFrame), stoppedAt + 150.0);

  transport.command(QStringLiteral("Play"));  // goes on from where it stopped
  EXPECT_GE(transport.position(), stoppedAt);
  ASSERT_TRUE(waitForCompletions(2));
  // The second Play gets a completion of its own, 1, after the 4 of the one that was stopped.
  EXPECT_EQ(completions, (std::vector<int>{4, 1}));
}

TEST_F(TransportPlayTest, SeekWhilePlayingSupersedesTheRunningPlay) {
  const QString path = toneOf(2000);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(openFile(path), 0);
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(200));

  // The time set here is used by the next Play. That Play replaces the running one, which reports
  // 2, and then ends with 1 after the remaining 500 ms.
  transport.setFrom(1500);
  transport.command(QStringLiteral("Play"));
  EXPECT_EQ(transport.modeValue(), 526);
  EXPECT_GE(transport.position(), 1500);
  ASSERT_TRUE(waitForCompletions(2));
  EXPECT_EQ(completions, (std::vector<int>{2, 1}));
  pumpFor(300);  // a late end of the first play would show up here
  EXPECT_EQ(completions, (std::vector<int>{2, 1}));
}

TEST_F(TransportPlayTest, PauseHoldsTheSoundAndThePosition) {
  const QString path = toneOf(1500);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(openFile(path), 0);
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start());
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(300));

  transport.pressButton(platform::TransportButton::Pause);
  EXPECT_EQ(transport.modeValue(), 529);
  const qint64 pausedAt = transport.position();
  pumpFor(400);  // what was already in the sink plays out
  // An index into the interleaved samples, not a frame count. Everything from here on was recorded
  // while paused.
  const size_t quietFrom = recorder.samples().size();
  pumpFor(400);
  const std::vector<int16_t>& during = recorder.samples();
  const std::vector<int16_t> paused(during.begin() + static_cast<long>(quietFrom), during.end());
  // Silence would be found in an empty stretch too, so the recorder must have gone on delivering
  // samples during the pause.
  EXPECT_FALSE(paused.empty());
  // A firstFrame of -1 means that no sound was found in the stretch.
  EXPECT_EQ(findSound(paused, MonitorRecorder::kChannels, kLoud).firstFrame, -1);
  EXPECT_NEAR(static_cast<double>(transport.position()), static_cast<double>(pausedAt), 30.0);
  // Pausing doesn't end the play, so it reports nothing. The single 1 comes after the button is
  // pressed again and the track has run out.
  EXPECT_TRUE(completions.empty());

  transport.pressButton(platform::TransportButton::Pause);
  EXPECT_EQ(transport.modeValue(), 526);
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(completions, std::vector<int>{1});
  ASSERT_TRUE(waitUntilQuietAfterSound(recorder));
  // Nothing was lost to the pause: the whole track was heard, with the pause inside.
  const std::vector<int16_t>& heard = recorder.stop();
  const SoundSpan span = findSound(heard, MonitorRecorder::kChannels, kLoud);
  // The longest quiet stretch inside the sound is the pause. Taken off the span it leaves the
  // track: 2300 ms with 800 ms of silence inside gives 1500 ms. Lost audio would make the result
  // shorter, repeated audio longer.
  const long long pause = longestQuietRun(heard, MonitorRecorder::kChannels, kLoud, span);
  EXPECT_NEAR(framesToMs(span.lastFrame - span.firstFrame - pause), 1500.0, 30.0);
}

// Play differs from a second press of Pause. The press resumes the same play, which reports one
// completion; Play replaces the paused one, which reports 2, and starts another from the same
// place.
TEST_F(TransportPlayTest, PlayWhilePausedStartsANewPlayFromThePausePoint) {
  const QString path = toneOf(1500);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(openFile(path), 0);
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(300));
  transport.pause();
  const qint64 pausedAt = transport.position();

  transport.command(QStringLiteral("Play"));
  EXPECT_EQ(transport.modeValue(), 526);
  EXPECT_GE(transport.position(), pausedAt);
  ASSERT_TRUE(waitForPosition(pausedAt + 200));
  ASSERT_TRUE(waitForCompletions(2));
  EXPECT_EQ(completions, (std::vector<int>{2, 1}));
}

TEST_F(TransportPlayTest, PrevPlaysOnFromTheStartAndNextStopsAtTheEnd) {
  const QString path = toneOf(2000);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(openFile(path), 0);
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(600));

  transport.command(QStringLiteral("Prev"));
  EXPECT_EQ(transport.modeValue(), 526);
  // Play had reached at least 600 ms, so a position below 400 shows the jump back.
  EXPECT_LT(transport.position(), 400);
  ASSERT_TRUE(waitForPosition(200));
  EXPECT_EQ(completions, std::vector<int>{1});  // Prev's own; the play goes on

  // Next cuts the running play, which reports 4 and not the 1 of a natural end, and leaves the
  // track stopped at its full length.
  transport.pressButton(platform::TransportButton::Next);
  EXPECT_EQ(transport.modeValue(), 525);
  EXPECT_EQ(transport.position(), 2000);
  ASSERT_TRUE(waitForCompletions(2));
  EXPECT_EQ(completions, (std::vector<int>{1, 4}));

  // Stopped, Prev rewinds and stays stopped; Play at the end starts the track again.
  transport.command(QStringLiteral("Prev"));
  EXPECT_EQ(transport.modeValue(), 525);
  EXPECT_EQ(transport.position(), 0);
  ASSERT_TRUE(waitForCompletions(3));
  EXPECT_EQ(completions, (std::vector<int>{1, 4, 1}));
  // The track is already stopped, so Next just moves the position to the end. Play without a set
  // time then begins at 0 again instead of ending at once.
  transport.pressButton(platform::TransportButton::Next);
  transport.command(QStringLiteral("Play"));
  EXPECT_LT(transport.position(), 2000);
  ASSERT_TRUE(waitForPosition(100));
  transport.command(QStringLiteral("Stop"));
}

// A start at the end that was asked for with setFrom is kept: the play has nothing to give and
// completes. Without setFrom, a Play at the end starts the track over, as the test above shows.
TEST_F(TransportPlayTest, PlayFromTheEndOrOfAnEmptyTrackEndsAtOnce) {
  const QString path = toneOf(500);
  ToneSpec empty;
  empty.frames = 0;
  const QString emptyPath = tone(QStringLiteral("empty.wav"), empty);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_FALSE(emptyPath.isEmpty());

  ASSERT_EQ(openFile(path), 0);
  transport.setFrom(500);
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForCompletions(1));
  EXPECT_EQ(transport.position(), 500);

  // Opening another track after the first play has ended adds no completion, so the list below
  // holds just the two ends.
  ASSERT_EQ(openFile(emptyPath), 0);
  EXPECT_EQ(transport.length(), 0);
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForCompletions(2));
  EXPECT_EQ(completions, (std::vector<int>{1, 1}));
  EXPECT_EQ(transport.modeValue(), 525);
}

TEST_F(TransportPlayTest, CloseDuringPlayDropsWhatIsQueued) {
  const QString path = toneOf(3000);
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(openFile(path), 0);
  MonitorRecorder recorder;
  ASSERT_TRUE(recorder.start());
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForPosition(500));
  // Taken before Close, since the position reads 0 afterwards and the bound on the heard length
  // needs it.
  const qint64 closedAt = transport.position();
  transport.command(QStringLiteral("Close"));
  EXPECT_EQ(transport.modeValue(), 524);
  EXPECT_EQ(transport.position(), 0);
  ASSERT_TRUE(waitUntilQuietAfterSound(recorder, 500));
  // Close during a play reports the same code as Stop, 4, and reports it once.
  EXPECT_EQ(completions, std::vector<int>{4});
  const SoundSpan span = findSound(recorder.stop(), MonitorRecorder::kChannels, kLoud);
  EXPECT_LT(framesToMs(span.lastFrame - span.firstFrame), closedAt + 150.0);
}

// Tracks of the other formats on sinks of 48 kHz (Opus's only rate; the others are written
// at it too), so what the reader decodes reaches the monitor unconverted.
class OtherFormatSeekTest : public SoundTest {
 protected:
  // Takes the place of the SoundTest setup for this suite, which shares one server. The rate is
  // set before the start, so the sinks come up at 48 kHz.
  static void SetUpTestSuite() {
    server_ = std::make_unique<PulseServer>();
    server_->setSinkRate(48000);
    server_->start();
  }
};

// A play from a time, forward and then back, is heard from that time's frame to the end,
// in each format, MP3 of variable bit rate too. Noise: heard samples match at one place
// of the track only.
TEST_F(OtherFormatSeekTest, APlayFromATimeIsHeardFromItsFrameToTheEnd) {
  transport.setOtherFormats(true);
  const struct {
    const char* name;
    WaveContainer container;
  } formats[] = {{"a.flac", WaveContainer::Flac},
                 {"a.ogg", WaveContainer::Vorbis},
                 {"a.opus", WaveContainer::Opus},
                 {"a.mp3", WaveContainer::Mp3}};
  // The later time comes first, so the second play has to seek back. At 48000 Hz the two are
  // frames 148800 and 59040 of 192000.
  constexpr qint64 kFromMs[] = {3100, 1230};
  for (const auto& format : formats) {
    SCOPED_TRACE(format.name);
    ToneSpec spec;
    spec.container = format.container;
    spec.rate = 48000;
    spec.frames = 4 * spec.rate;
    spec.noiseSeed = 11;
    const QString path = tone(QString::fromLatin1(format.name), spec);
    ASSERT_FALSE(path.isEmpty());
    // The reference is the file as decoded, not the noise that was written, because the lossy
    // formats change the samples. The array holds bytes, hence the division by 2 for the count of
    // 16-bit samples.
    const QByteArray decoded = decodeToShorts(path);
    const auto* first = reinterpret_cast<const int16_t*>(decoded.constData());
    const std::vector<std::vector<int16_t>> samples = {{first, first + decoded.size() / 2}};
    completions.clear();
    // The monitor is recorded at the track's own rate. Any resampling on the way would change the
    // samples, and they could no longer be matched with the decoded ones.
    MonitorRecorder recorder(PulseServer::kSinkA, 20, spec.rate);
    ASSERT_TRUE(recorder.start());
    ASSERT_EQ(openFile(path), 0);
    for (const qint64 from : kFromMs) {
      transport.setFrom(from);
      transport.command(QStringLiteral("Play"));
      // Waits for one completion more than there are so far: the first after the first play, the
      // second after the next. The next play thus starts from a stopped track and doesn't cut the
      // one before.
      ASSERT_TRUE(waitForCompletions(static_cast<int>(completions.size()) + 1));
      pumpFor(300);  // the tail reaches the monitor
    }
    const std::vector<HeardRun> runs =
        joinRuns(decodeRuns(recorder.stop(), MonitorRecorder::kChannels, samples).runs);
    // One unbroken run for each play. This must stop the test when it fails, since the loop below
    // uses the run's index to look up kFromMs.
    ASSERT_EQ(runs.size(), std::size(kFromMs));
    for (size_t i = 0; i < runs.size(); ++i) {
      SCOPED_TRACE(kFromMs[i]);
      // The start may be off by 480 frames, which is 10 ms.
      EXPECT_NEAR(static_cast<double>(runs[i].trackFrame), static_cast<double>(kFromMs[i] * spec.rate / 1000),
                  spec.rate / 100.0);
      // The end has no tolerance: from frame 148800, exactly 43200 frames must follow to reach
      // 192000. A seek that miscounts its place or a tail that is dropped fails here.
      EXPECT_EQ(runs[i].trackFrame + runs[i].frames, spec.frames);
    }
    transport.command(QStringLiteral("Close"));
  }
}

}  // namespace
}  // namespace sonelka::testing
