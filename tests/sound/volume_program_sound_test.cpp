// The whole program on the test server in WAVE mode with two sinks: the device choice
// lists both, the wheel changes the stream's volume, the next start plays the track at
// the volume it was left at from its first sample, and the sinks end as they began. A
// volume another program sets reaches the bar, in either mode.

#include <QApplication>
#include <QScrollBar>
#include <QWheelEvent>

#include "app/startup.h"
#include "fakes/scripted_dialogs.h"
#include "platform/audio/pulse_mixer.h"
#include "platform/audio/pulse_volume.h"
#include "playback/player.h"
#include "playback/player_window.h"
#include "program/program.h"
#include "sound_fixture.h"
#include "support/server_volumes.h"
#include "volume/volume_scale.h"
#include "volume/volume_window.h"

namespace sonelka::testing {
namespace {

// The settings and the music folder belong to the fixture while each Run is a local of the test,
// so a second Run starts from whatever the first one left on disk.
class VolumeProgramSoundTest : public SoundTest {
 protected:
  void SetUp() override {
    SoundTest::SetUp();
    resetSinks(*server_);
    ToneSpec spec;
    spec.frames = spec.rate * 6 / 10;
    ASSERT_TRUE(writeTone(music.file(QStringLiteral("tone.wav")), spec));
    // Both %1 marks are filled by the one arg call. VolumeUse=-2 is WAVE mode; the master mode
    // case below writes -1. The file has to be in place before a Run is built, since the
    // constructor starts the program.
    const QString settings = QStringLiteral(
                                 "[OPTIONS]\r\nDirectry=%1\r\nVolumeUse=-2\r\nVolumeAuto=True\r\n"
                                 "VolumeActivate=False\r\nRepeat=NO\r\nWaveFile=%1/tone.wav\r\n")
                                 .arg(music.path());
    home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"), settings.toUtf8());
  }

  // A run of the program choosing the second sink.
  struct Run {
    // Answers the device prompt with 1, which the prompt's text pairs with sonelka_b.
    Run() {
      auto dialogs = std::make_unique<ScriptedDialogs>();
      dialogs->inputs = {QStringLiteral("1")};
      // Taken before the move below: the services own the dialogs from then on, and this pointer
      // only borrows them.
      shown = dialogs.get();
      auto transport = std::make_unique<platform::PulseTransport>();
      ProgramServices services;
      services.dialogs = std::move(dialogs);
      // The mixer refers to the transport, so it is built before the next line moves the transport
      // away. The move hands over the pointer, not the object, so the reference stays good.
      services.mixer = std::make_unique<platform::PulseMixer>(*transport);
      services.transport = std::move(transport);
      program = std::make_unique<Program>(std::move(services));
      StartUp(*program);
    }
    VolumeWindow& window() { return program->form<VolumeWindow>(); }
    void end() { program->form<PlayerWindow>().close(); }

    ScriptedDialogs* shown;
    std::unique_ptr<Program> program;
  };

  // One event of -120 is one wheel notch. sendEvent delivers it before returning, so the caller
  // can read the bar straight after the last turn.
  static void turnWheelTowardTheUser(QWidget& target, int times) {
    for (int i = 0; i < times; ++i) {
      QWheelEvent event(QPointF(1, 1), target.mapToGlobal(QPointF(1, 1)), QPoint(), QPoint(0, -120),
                        Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
      QApplication::sendEvent(&target, &event);
    }
  }

  // Another program sets the volume of the only playback stream.
  void setStreamVolumeElsewhere(long serverVolume) {
    // The short list is tab-separated with the stream's index first, so the text before the first
    // tab is the index of the first stream listed.
    const QString stream =
        server_->pactl({QStringLiteral("list"), QStringLiteral("short"), QStringLiteral("sink-inputs")})
            .section(u'\t', 0, 0);
    // With no stream the index is empty. A fatal assertion leaves only this helper, and the test
    // that called it runs on.
    ASSERT_FALSE(stream.isEmpty());
    server_->pactl({QStringLiteral("set-sink-input-volume"), stream, QString::number(serverVolume)});
  }

  TempConfigHome home;
  TempFolder music;
};

TEST_F(VolumeProgramSoundTest, AVolumeAnotherProgramSetsReachesTheBar) {
  {
    SCOPED_TRACE("WAVE mode, while the track plays");
    ToneSpec spec;
    spec.frames = spec.rate * 10;
    // Ten seconds in place of SetUp's 0.6, so the stream is still there when its volume is changed
    // from outside.
    ASSERT_TRUE(writeTone(music.file(QStringLiteral("tone.wav")), spec));
    Run run;
    run.program->player().PlayTrack();
    ASSERT_TRUE(pumpUntil([&] { return server_->sinkInputCount() == 1; }, kWaitMs));
    // Bar 80 is turned into a server volume here and must come back as exactly 80, so the two
    // conversions have to agree.
    setStreamVolumeElsewhere(platform::toPulseVolume(waveValueForBar(80)));
    EXPECT_TRUE(pumpUntil([&] { return run.window().SCR_VOL->value() == 80; }, kWaitMs));
    run.end();
  }
  {
    SCOPED_TRACE("master mode, before any play");
    resetSinks(*server_);
    const QString settings =
        QStringLiteral(
            "[OPTIONS]\r\nDirectry=%1\r\nVolumeUse=-1\r\nVolumeAuto=True\r\nVolumeActivate=False\r\n")
            .arg(music.path());
    home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"), settings.toUtf8());
    Run run;
    ASSERT_TRUE(run.window().isVisible());
    // No stream exists yet, so the change is made on the sink itself, and the bar must follow
    // that.
    setSinkVolumes(
        *server_, PulseServer::kSinkA,
        {QString::number(platform::toPulseVolume(masterValueForBar(70, platform::Mixer::kFullScale)))});
    EXPECT_TRUE(pumpUntil([&] { return run.window().SCR_VOL->value() == 70; }, kWaitMs));
    run.end();
  }
}

TEST_F(VolumeProgramSoundTest, TheNextStartPlaysTheTrackAtTheVolumeItWasLeftAt) {
  // The bar runs against the loudness: 80 on it leaves 20 percent of the volume.
  const long twentyPercent = platform::toPulseVolume(waveValueForBar(80));
  {
    Run first;
    ASSERT_FALSE(first.program->ended());
    EXPECT_EQ(first.shown->texts(), QStringList{QStringLiteral("\r\n0:sonelka_a\r\n1:sonelka_b")});
    EXPECT_TRUE(first.window().isVisible());
    first.program->player().PlayTrack();
    EXPECT_TRUE(pumpUntil([&] { return sinkInputSink(*server_) == QString::fromLatin1(PulseServer::kSinkB); },
                          kWaitMs));
    turnWheelTowardTheUser(*first.window().SCR_VOL, 80);
    EXPECT_EQ(first.window().SCR_VOL->value(), 80);
    // The server takes the change a little later, so it is polled; both channels must have it.
    EXPECT_TRUE(pumpUntil(
        [&] {
          return sinkInputVolumes(*server_) == QList<long>{twentyPercent, twentyPercent};
        },
        kWaitMs));
    first.end();
    ASSERT_TRUE(first.program->ended());
  }
  // The first run's stream must be gone, or the volumes read below could be its own and not the
  // second run's.
  EXPECT_TRUE(pumpUntil([&] { return server_->sinkInputCount() == 0; }, kWaitMs));

  MonitorRecorder chosen(PulseServer::kSinkB);
  ASSERT_TRUE(chosen.start());
  Run second;
  second.program->player().PlayTrack();
  // The wheel is not touched in this run, so 80 can only have come from what the first run left.
  EXPECT_EQ(second.window().SCR_VOL->value(), 80);
  // Read once, without polling: a volume that arrives late would be a failure here.
  EXPECT_EQ(sinkInputVolumes(*server_), (QList<long>{twentyPercent, twentyPercent}));
  ASSERT_TRUE(waitUntilQuietAfterSound(chosen));
  second.end();

  // Half amplitude at 20 % peaks near 131 (0.2 cubed of full); at full volume near 16384.
  const std::vector<int16_t>& heard = chosen.stop();
  const SoundSpan sound = findSound(heard, MonitorRecorder::kChannels, kLoud);
  // Silence would pass the next check, so some sound must be found first.
  ASSERT_GE(sound.firstFrame, 0);
  EXPECT_EQ(findSound(heard, MonitorRecorder::kChannels, 400).firstFrame, -1);
  for (const char* sink : {PulseServer::kSinkA, PulseServer::kSinkB})
    EXPECT_EQ(sinkVolumes(*server_, sink), (QList<long>{kServerFullVolume, kServerFullVolume})) << sink;
}

}  // namespace
}  // namespace sonelka::testing
