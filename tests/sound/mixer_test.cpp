// The mixer on the test server: master mode on the default sink, WAVE mode on the
// program's own stream and the sink it plays to, and what happens without a server.

#include "platform/audio/pulse_mixer.h"
#include "platform/audio/pulse_volume.h"
#include "sound_fixture.h"
#include "support/server_volumes.h"

namespace sonelka::testing {
namespace {

using platform::StereoVolume;

// Expected volumes for a stereo sink or stream with both channels alike, left first.
QList<long> both(long serverVolume) { return {serverVolume, serverVolume}; }

// The tests share the server of the base class and change volumes on it, so the sinks are reset
// before each one; several tests take full volume on an untouched sink for granted.
class MixerTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    resetSinks(*server_);
  }

  QString oneSecondTone() {
    ToneSpec spec;
    // As many frames as the rate has per second, so the tone lasts one second at whatever rate the
    // spec has by default.
    spec.frames = spec.rate;
    return tone(QStringLiteral("tone.wav"), spec);
  }

  // Asks the server again until both channels match exactly or kWaitMs is over, because a change
  // sent by the mixer need not have arrived when the setter returns.
  bool sinkReaches(const char* sink, const QList<long>& volumes) {
    return pumpUntil([&] { return sinkVolumes(*server_, sink) == volumes; }, kWaitMs);
  }
  bool streamReaches(const QList<long>& volumes) {
    return pumpUntil([&] { return sinkInputVolumes(*server_) == volumes; }, kWaitMs);
  }

  // The transport belongs to the base class, so it is built before the mixer that uses it and
  // outlives it.
  platform::PulseMixer mixer{transport};
};

TEST_F(MixerTest, MasterModeSetsAndReadsTheDefaultSinkOnly) {
  ASSERT_TRUE(mixer.open());
  const std::optional<platform::MasterControl> control = mixer.findMasterControl();
  ASSERT_TRUE(control.has_value());
  EXPECT_EQ(control->id, QString::fromLatin1(PulseServer::kSinkA));
  EXPECT_EQ(control->maximum, 65535);
  // The read must give back the very value set, not one that went through the server's scale and
  // came out a step away. The other sink is checked in every round, so a write to all sinks would
  // show.
  for (const long value : {0L, 13107L, 32767L, 41287L, 65535L}) {
    SCOPED_TRACE(value);
    ASSERT_TRUE(mixer.setMasterValue(*control, value));
    EXPECT_TRUE(sinkReaches(PulseServer::kSinkA, both(platform::toPulseVolume(value))));
    EXPECT_EQ(mixer.masterValue(*control), value);
    EXPECT_EQ(sinkVolumes(*server_, PulseServer::kSinkB), both(kServerFullVolume));
  }
}

TEST_F(MixerTest, MasterFollowsOtherProgramsAndPutsBackExactlyWhatItFound) {
  // Off balance, and on the one server volume the scale shares with its neighbour.
  setSinkVolumes(*server_, PulseServer::kSinkA, {QStringLiteral("32768"), QStringLiteral("16384")});
  ASSERT_TRUE(mixer.open());
  const std::optional<platform::MasterControl> control = mixer.findMasterControl();
  ASSERT_TRUE(control.has_value());
  // Full volume is 65536 on the server but 65535 here, so two server volumes must read as one
  // value. Setting that value again could land on the neighbour unless the mixer remembers what it
  // found.
  const long found = mixer.masterValue(*control);
  EXPECT_EQ(found, platform::fromPulseVolume(32768));

  // The balance is kept, also through silence.
  mixer.setMasterValue(*control, 0);
  // At silence both channels are 0 and the server no longer holds the 2:1 ratio, so the mixer
  // itself has to keep it for the next line to give full and half.
  EXPECT_TRUE(sinkReaches(PulseServer::kSinkA, both(0)));
  mixer.setMasterValue(*control, 65535);
  EXPECT_TRUE(sinkReaches(PulseServer::kSinkA, {kServerFullVolume, kServerFullVolume / 2}));

  setSinkVolumes(*server_, PulseServer::kSinkA, {QStringLiteral("25%")});
  EXPECT_TRUE(
      pumpUntil([&] { return mixer.masterValue(*control) == platform::fromPulseVolume(16384); }, kWaitMs));

  // The other program has just made both channels equal. Setting the value found at the start
  // still has to bring back 32768 and 16384, the old balance included.
  mixer.setMasterValue(*control, found);
  EXPECT_TRUE(sinkReaches(PulseServer::kSinkA, {32768, 16384}));
}

TEST_F(MixerTest, MasterStaysOnTheSinkFoundWhenTheDefaultChanges) {
  ASSERT_TRUE(mixer.open());
  const std::optional<platform::MasterControl> control = mixer.findMasterControl();
  ASSERT_TRUE(control.has_value());
  server_->pactl({QStringLiteral("set-default-sink"), QString::fromLatin1(PulseServer::kSinkB)});
  // The control carries the id of the sink it was found on, so a later change of default must not
  // redirect it.
  mixer.setMasterValue(*control, 32767);
  EXPECT_TRUE(sinkReaches(PulseServer::kSinkA, both(32767)));
  EXPECT_EQ(sinkVolumes(*server_, PulseServer::kSinkB), both(kServerFullVolume));
}

TEST_F(MixerTest, ABurstOfChangesEndsAtTheLatestValue) {
  ASSERT_TRUE(mixer.open());
  const std::optional<platform::MasterControl> control = mixer.findMasterControl();
  ASSERT_TRUE(control.has_value());
  // Fifty changes from 50000 down to 1000, sent without waiting. Values in between may be skipped,
  // but none may arrive after the last one.
  for (long value = 50; value >= 1; --value) mixer.setMasterValue(*control, value * 1000);
  EXPECT_TRUE(sinkReaches(PulseServer::kSinkA, both(platform::toPulseVolume(1000))));
  EXPECT_EQ(mixer.masterValue(*control), 1000);
}

TEST_F(MixerTest, WaveDevicesAreTheSinksAndPlaybackGoesToTheChosenOne) {
  ASSERT_EQ(mixer.waveOutDeviceCount(), 2);
  EXPECT_EQ(mixer.waveOutDeviceName(0), QString::fromLatin1(PulseServer::kSinkA));
  EXPECT_EQ(mixer.waveOutDeviceName(1), QString::fromLatin1(PulseServer::kSinkB));
  EXPECT_EQ(mixer.waveOutDeviceName(2), std::nullopt);

  const QString path = oneSecondTone();
  ASSERT_FALSE(path.isEmpty());
  // Chosen before a stream exists, so the choice has to be kept until openFile makes one.
  mixer.selectWaveOutDevice(1);
  MonitorRecorder chosen(PulseServer::kSinkB);
  MonitorRecorder other(PulseServer::kSinkA);
  // Both recorders run before the file is opened, so no sound can be missed on either sink.
  ASSERT_TRUE(chosen.start());
  ASSERT_TRUE(other.start());
  ASSERT_EQ(openFile(path), 0);
  EXPECT_EQ(sinkInputSink(*server_), QString::fromLatin1(PulseServer::kSinkB));
  transport.command(QStringLiteral("Play"));
  ASSERT_TRUE(waitForCompletions(1));
  ASSERT_TRUE(waitUntilQuietAfterSound(chosen));
  EXPECT_GE(findSound(chosen.stop(), MonitorRecorder::kChannels, kLoud).firstFrame, 0);
  // A first frame of -1 means no sound was found: the sink not chosen stayed silent throughout.
  EXPECT_EQ(findSound(other.stop(), MonitorRecorder::kChannels, kLoud).firstFrame, -1);

  // A stream that exists moves with a new choice.
  mixer.selectWaveOutDevice(0);
  EXPECT_TRUE(pumpUntil([&] { return sinkInputSink(*server_) == QString::fromLatin1(PulseServer::kSinkA); },
                        kWaitMs));
}

TEST_F(MixerTest, WaveVolumeIsTheStreamsOwnAndWaitsForTheStream) {
  const QString path = oneSecondTone();
  ASSERT_FALSE(path.isEmpty());
  ASSERT_EQ(mixer.waveOutDeviceCount(), 2);
  EXPECT_EQ(mixer.waveOutVolume(), (StereoVolume{65535, 65535}));
  // No stream exists yet. The mixer has to hold the pair, answer reads with it, and give it to the
  // stream when the file is opened; unequal values show that the sides are not swapped.
  mixer.setWaveOutVolume({20000, 40000});
  EXPECT_EQ(mixer.waveOutVolume(), (StereoVolume{20000, 40000}));

  ASSERT_EQ(openFile(path), 0);
  EXPECT_EQ(sinkInputVolumes(*server_),
            (QList<long>{platform::toPulseVolume(20000), platform::toPulseVolume(40000)}));
  mixer.setWaveOutVolume({30000, 30000});
  EXPECT_TRUE(streamReaches(both(platform::toPulseVolume(30000))));
  EXPECT_EQ(mixer.waveOutVolume(), (StereoVolume{30000, 30000}));

  // A change made elsewhere (the desktop's sound applet) is what the next read tells.
  const QString index =
      server_->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
          .split(u'\t')
          .value(0);
  server_->pactl({QStringLiteral("set-sink-input-volume"), index, QStringLiteral("50%")});
  // 50% of 65536 is 32768 on the server, which also reads as 32768 here. The value set before,
  // 30000, must no longer be reported.
  EXPECT_TRUE(pumpUntil([&] { return mixer.waveOutVolume() == StereoVolume{32768, 32768}; }, kWaitMs));

  for (const char* sink : {PulseServer::kSinkA, PulseServer::kSinkB})
    EXPECT_EQ(sinkVolumes(*server_, sink), both(kServerFullVolume)) << sink;
}

// Each test has a server of its own to stop.
class MixerWithoutServerTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(server.start()) << server.log().toStdString(); }

  PulseServer server;
  platform::PulseTransport transport;
  // Members are destroyed in reverse, so the mixer goes before its transport, and both before the
  // server.
  platform::PulseMixer mixer{transport};
};

TEST_F(MixerWithoutServerTest, NoServerMeansNoMixerAndNoDevices) {
  server.stop();
  EXPECT_FALSE(mixer.open());
  EXPECT_EQ(mixer.findMasterControl(), std::nullopt);
  // The control is built by hand, since without a server none can be found. The read has to give 0
  // rather than wait for an answer.
  EXPECT_EQ(mixer.masterValue({QString::fromLatin1(PulseServer::kSinkA), 65535}), 0);
  EXPECT_EQ(mixer.waveOutDeviceCount(), 0);
  EXPECT_EQ(mixer.waveOutVolume(), std::nullopt);
}

// Unloading by name removes both null sinks while the server keeps running, so open() succeeds and
// only the search for a sink comes back empty.
TEST_F(MixerWithoutServerTest, NoSinkMeansNoMasterControl) {
  server.pactl({QStringLiteral("unload-module"), QStringLiteral("module-null-sink")});
  ASSERT_TRUE(mixer.open());
  EXPECT_EQ(mixer.findMasterControl(), std::nullopt);
  EXPECT_EQ(mixer.waveOutDeviceCount(), 0);
}

TEST_F(MixerWithoutServerTest, AServerThatGoesAwayMakesReadsFail) {
  ASSERT_TRUE(mixer.open());
  const std::optional<platform::MasterControl> control = mixer.findMasterControl();
  ASSERT_TRUE(control.has_value());
  mixer.setMasterValue(*control, 30000);
  // A value other than 0 has to be seen first, or the 0 expected after the kill would prove
  // nothing.
  EXPECT_TRUE(pumpUntil([&] { return mixer.masterValue(*control) == 30000; }, kWaitMs));
  server.kill();
  EXPECT_TRUE(pumpUntil([&] { return mixer.masterValue(*control) == 0; }, kWaitMs));
  EXPECT_EQ(mixer.waveOutVolume(), std::nullopt);
  // Nothing is checked after these calls: the test holds if both setters return normally with the
  // connection gone.
  mixer.setMasterValue(*control, 10000);
  mixer.setWaveOutVolume({10000, 10000});
}

}  // namespace
}  // namespace sonelka::testing
