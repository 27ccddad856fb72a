// The lap of a folder of WAVE files played by the whole program in repeat ALL (the
// offscreen platform, the real transport), as a desktop plays it: on a null sink that
// rewinds and takes the latency the player's stream asks for, its monitor read in the
// server's own 2 s blocks.
//
//   file_lap_bench FOLDER [LAPS]
//
// Prints the sound of the folder's WAVE files (their frames over their rates, added up)
// and each lap as heard: from a place in one lap to the same place in the next, found
// where half a second of the recording matches it best.
// A lap that loses or adds nothing at its joins lasts as long as its sound.
#include <sndfile.h>

#include <QApplication>
#include <QDir>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <memory>
#include <vector>

#include "app/startup.h"
#include "fakes/scripted_dialogs.h"
#include "platform/audio/pulse_mixer.h"
#include "platform/audio/pulse_transport.h"
#include "playback/player_window.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "support/monitor_recorder.h"
#include "support/pulse_server.h"
#include "support/pump.h"
#include "support/sound_analysis.h"
#include "support/temp_env.h"

namespace {

using sonelka::testing::MonitorRecorder;

constexpr int kLoud = 64;

double soundSeconds(const QString& folder) {
  double seconds = 0.0;
  const QStringList names =
      QDir(folder).entryList({QStringLiteral("*.wav"), QStringLiteral("*.WAV")}, QDir::Files);
  for (const QString& name : names) {
    SF_INFO info{};
    SNDFILE* file = sf_open(QFile::encodeName(folder + u'/' + name).constData(), SFM_READ, &info);
    if (file == nullptr) continue;
    seconds += static_cast<double>(info.frames) / info.samplerate;
    sf_close(file);
  }
  return seconds;
}

// The lag, in frames within 5 % of expected, at which the half second of channel 0 from
// start matches the recording best (least squared difference: the server's resampler
// may leave the two laps a fraction of a sample apart).
long long bestLag(const std::vector<int16_t>& samples, long long start, long long expected) {
  const auto frames = static_cast<long long>(samples.size()) / MonitorRecorder::kChannels;
  const long long window = MonitorRecorder::kRate / 2;
  const auto at = [&](long long frame) {
    return static_cast<double>(samples[static_cast<size_t>(frame * MonitorRecorder::kChannels)]);
  };
  long long best = -1;
  double bestDifference = std::numeric_limits<double>::max();
  for (long long lag = expected * 95 / 100; lag <= expected * 105 / 100; ++lag) {
    if (start + lag + window > frames) break;
    double difference = 0.0;
    for (long long i = 0; i < window && difference < bestDifference; ++i) {
      const double d = at(start + i) - at(start + lag + i);
      difference += d * d;
    }
    if (difference < bestDifference) {
      bestDifference = difference;
      best = lag;
    }
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s FOLDER [LAPS]\n", argv[0]);
    return 2;
  }
  const QString folder = QDir(QString::fromLocal8Bit(argv[1])).absolutePath();
  const int laps = argc > 2 ? std::max(1, std::atoi(argv[2])) : 2;
  const double sound = soundSeconds(folder);
  if (sound <= 0.0) {
    std::fprintf(stderr, "no WAVE file in %s\n", argv[1]);
    return 1;
  }
  sonelka::testing::PulseServer server;
  server.letSinksRewind();
  if (!server.start()) {
    std::fprintf(stderr, "pulseaudio did not start:\n%s\n", server.log().toLocal8Bit().constData());
    return 1;
  }
  sonelka::testing::TempConfigHome home;
  home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"),
                    QStringLiteral("[OPTIONS]\r\nDirectry=%1\r\nRepeat=ALL\r\n").arg(folder).toUtf8());
  auto transport = std::make_unique<sonelka::platform::PulseTransport>();
  sonelka::platform::PulseTransport& mci = *transport;
  sonelka::ProgramServices services;
  services.dialogs = std::make_unique<sonelka::testing::ScriptedDialogs>();
  services.mixer = std::make_unique<sonelka::platform::PulseMixer>(mci);
  services.transport = std::move(transport);
  auto program = std::make_unique<sonelka::Program>(std::move(services));
  sonelka::StartUp(*program);

  MonitorRecorder recorder(sonelka::testing::PulseServer::kSinkA, MonitorRecorder::kServerLatency);
  if (!recorder.start()) {
    std::fprintf(stderr, "parec did not start\n");
    return 1;
  }
  mci.pressButton(sonelka::platform::TransportButton::Play);
  const auto soundFrames = static_cast<long long>(sound * MonitorRecorder::kRate);
  const auto wantedFrames = (laps + 1) * soundFrames + 3 * MonitorRecorder::kRate;
  sonelka::testing::pumpUntil(
      [&] {
        const std::vector<int16_t>& samples = recorder.samples();
        const auto span = sonelka::testing::findSound(samples, MonitorRecorder::kChannels, kLoud);
        return span.firstFrame >= 0 &&
               static_cast<long long>(samples.size()) / MonitorRecorder::kChannels - span.firstFrame >
                   wantedFrames;
      },
      static_cast<int>(wantedFrames * 1000 / MonitorRecorder::kRate) + 15000);
  program->form<sonelka::PlayerWindow>().close();
  program.reset();
  const std::vector<int16_t>& heard = recorder.stop();

  const long long onset = sonelka::testing::findSound(heard, MonitorRecorder::kChannels, kLoud).firstFrame;
  if (onset < 0) {
    std::fprintf(stderr, "nothing was heard\n");
    return 1;
  }
  std::printf("folder %s: sound %.3f s\n", folder.toLocal8Bit().constData(), sound);
  long long start = onset;
  for (int lap = 0; lap < laps; ++lap) {
    const long long lag = bestLag(heard, start, soundFrames);
    if (lag < 0) {
      std::printf("lap %d: not recorded whole\n", lap + 1);
      break;
    }
    const double seconds = static_cast<double>(lag) / MonitorRecorder::kRate;
    std::printf("lap %d: %.4f s, %.3f %% of the sound\n", lap + 1, seconds, 100.0 * seconds / sound);
    start += lag;
  }
  return 0;
}
