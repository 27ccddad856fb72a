// A track whose volume is set between its Open and its Play is heard at that volume from
// its first sample, after a track that played at full volume: behind it on the same
// stream, on a stream of its own, and when it cut the one before short.
//
// The track before is silence, so every sound on the monitor is the second track's. (On
// one stream the queued end of the track before is heard at the new volume too.)

#include "platform/audio/pulse_mixer.h"
#include "sound_fixture.h"
#include "support/server_volumes.h"

namespace sonelka::testing {
namespace {

enum class Mode { Wave, Master };

struct FirstSampleCase {
  const char* name;
  Mode mode;
  bool otherFormat;  // the second track needs a stream of its own
  bool cutShort;     // the second track is chosen while the first plays
};

const FirstSampleCase kFirstSampleCases[] = {
    {"wave_after_the_end_one_stream", Mode::Wave, false, false},
    {"wave_after_the_end_new_stream", Mode::Wave, true, false},
    {"wave_cut_short_one_stream", Mode::Wave, false, true},
    {"wave_cut_short_new_stream", Mode::Wave, true, true},
    {"master_after_the_end_one_stream", Mode::Master, false, false},
    {"master_cut_short_one_stream", Mode::Master, false, true},
};

constexpr long kFull = 65535;
constexpr long kTwentyPercent = 13107;
// 20 % of the 0..65535 scale is 0.2 cubed of full amplitude on the server's volume curve:
// a tone of half amplitude then peaks near 131; at full volume it peaks near 16384.
constexpr int kQuietPeak = 400;

class VolumeFirstSampleTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    resetSinks(*server_);
  }

  void setVolume(Mode mode, long value) {
    if (mode == Mode::Wave) {
      mixer.setWaveOutVolume({static_cast<quint16>(value), static_cast<quint16>(value)});
    } else {
      mixer.setMasterValue(*control, value);
    }
  }

  // The player's order: Close, Open, the volume memory's two sets (the present volume
  // again, then the remembered one), Play.
  void playNext(Mode mode, const QString& path) {
    transport.command(QStringLiteral("Close"));
    transport.setFileName(path);
    EXPECT_EQ(transport.command(QStringLiteral("Open")), 0);
    setVolume(mode, kFull);
    setVolume(mode, kTwentyPercent);
    transport.command(QStringLiteral("Play"));
  }

  platform::PulseMixer mixer{transport};
  std::optional<platform::MasterControl> control;
};

TEST_F(VolumeFirstSampleTest, TheSecondTrackIsQuietFromItsFirstSample) {
  for (const FirstSampleCase& row : kFirstSampleCases) {
    SCOPED_TRACE(row.name);
    completions.clear();
    ASSERT_TRUE(mixer.open());
    control = mixer.findMasterControl();
    ASSERT_TRUE(control.has_value());
    ToneSpec silence;
    silence.amplitude = 0.0;
    silence.frames = (row.cutShort ? 3 : 1) * silence.rate / 2;
    ToneSpec tone440;
    tone440.frames = tone440.rate / 2;
    if (row.otherFormat) {
      tone440.rate = 48000;
      tone440.frames = tone440.rate / 2;
    }
    const QString first = tone(QString::fromLatin1(row.name) + QStringLiteral("_silence.wav"), silence);
    const QString second = tone(QString::fromLatin1(row.name) + QStringLiteral("_tone.wav"), tone440);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());

    setVolume(Mode::Wave, kFull);
    setVolume(Mode::Master, kFull);
    MonitorRecorder recorder;
    ASSERT_TRUE(recorder.start());
    ASSERT_EQ(openFile(first), 0);
    transport.command(QStringLiteral("Play"));
    if (row.cutShort) {
      ASSERT_TRUE(pumpUntil([&] { return transport.position() >= 300; }, kWaitMs));
      playNext(row.mode, second);
    } else {
      ASSERT_TRUE(waitForCompletions(1));
      playNext(row.mode, second);
    }
    ASSERT_TRUE(waitUntilQuietAfterSound(recorder));
    transport.command(QStringLiteral("Close"));

    const std::vector<int16_t>& heard = recorder.stop();
    const int channels = MonitorRecorder::kChannels;
    const SoundSpan sound = findSound(heard, channels, kLoud);
    ASSERT_GE(sound.firstFrame, 0);
    EXPECT_EQ(findSound(heard, channels, kQuietPeak).firstFrame, -1);
    const SoundSpan firstTenMs{sound.firstFrame, sound.firstFrame + MonitorRecorder::kRate / 100};
    EXPECT_GT(rmsOf(heard, channels, firstTenMs), kLoud / 2.0);
  }
}

}  // namespace
}  // namespace sonelka::testing
