// A double-click on a track whose folder holds a 4000 x 3000 JPEG (companions:1) and
// also its text of 60 KB (companions:2), against the same for tracks without companions
// (companions:0): the whole program on the offscreen platform with the real transport,
// on a private pulseaudio server whose null sink's monitor is read by parec.
//
// Each round double-clicks the other track while one plays (its click does nothing then),
// as a user goes from track to track. The first round starts from the track start-up
// loaded, not playing: its click loads the other track and the double-click loads it
// again. SONELKA_BENCH_ROUNDS=1 prints every round. Counters, over the rounds:
//   sound_ms_median/max   double-click until parec (10 ms latency, read on a thread of
//                         its own) brought the track's loud start; parec's own delay is
//                         in it, so compare the benchmarks with each other
//   picture_ms_median/max double-click until the picture window was painted with the
//                         track's picture
//   after_sound_ms_median/max  the same, less sound_ms of the round: the picture after
//                         the sound
//   djpeg_ms_median       `djpeg -outfile /dev/null` of the same JPEG, process included
//   handler_ms_max        the double-click's own handler on the UI thread (text, caption,
//                         Play, and the picture read started)
//   ui_event_ms_max       the longest event the UI thread handled after the handler, up
//                         to the picture painted (the queued picture, its paint, timers)
#include <benchmark/benchmark.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLabel>
#include <QProcess>
#include <QTimer>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "app/startup.h"
#include "companion/picture_window.h"
#include "fakes/scripted_dialogs.h"
#include "picture_fixtures.h"
#include "platform/audio/pulse_transport.h"
#include "platform/toolkit/list_box.h"
#include "playlist/playlist_window.h"
#include "program/program.h"
#include "sound_bench_main.h"
#include "support/pulse_server.h"
#include "support/pump.h"
#include "support/temp_env.h"

namespace {

// Each track opens with 50 ms at this level or above and then goes on quietly, far below
// it, so the first loud sample heard is the start of the track just played.
constexpr int kLoud = 20000;
constexpr int kQuiet = 300;
constexpr int kRounds = 20;

QByteArray sixtyKilobytesOfText() {
  QByteArray text;
  for (int line = 0; text.size() < 60 * 1024; ++line)
    text += QStringLiteral("%1行目の歌詞と、そのメモ。\r\n").arg(line).toUtf8();
  return text;
}

// Ten seconds of 16-bit stereo 44.1 kHz: a loud square wave for 50 ms, then a quiet one.
QByteArray markedTrack() {
  constexpr quint32 kFrames = 10 * 44100;
  QByteArray wave;
  const auto put = [&wave](quint32 value, int bytes) {
    for (int i = 0; i < bytes; ++i) wave.append(char((value >> (8 * i)) & 0xFF));
  };
  wave += "RIFF";
  put(36 + kFrames * 4, 4);
  wave += "WAVEfmt ";
  put(16, 4);
  put(1, 2);
  put(2, 2);
  put(44100, 4);
  put(44100 * 4, 4);
  put(4, 2);
  put(16, 2);
  wave += "data";
  put(kFrames * 4, 4);
  for (quint32 frame = 0; frame < kFrames; ++frame) {
    const int level = frame < 44100 / 20 ? 30000 : kQuiet;
    const auto sample = static_cast<quint16>(static_cast<qint16>((frame / 50) % 2 == 0 ? level : -level));
    put(sample, 2);
    put(sample, 2);
  }
  return wave;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values.empty() ? 0.0 : values[values.size() / 2];
}

double largest(const std::vector<double>& values) {
  return values.empty() ? 0.0 : *std::max_element(values.begin(), values.end());
}

// The null sink's monitor read by parec on a thread of its own, each read stamped with the
// time it arrived, so that the UI thread's own work cannot delay when a sound is seen.
class MonitorClock {
 public:
  bool start() {
    int ends[2];
    if (pipe(ends) != 0) return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, ends[0]);
    const char* argv[] = {
        "parec", "--device=sonelka_a.monitor", "--format=s16le", "--rate=44100", "--channels=2",
        "--raw", "--latency-msec=10",          nullptr};
    const int spawned = posix_spawnp(&parec_, "parec", &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[1]);
    if (spawned != 0) {
      close(ends[0]);
      return false;
    }
    reader_ = std::thread([this, fd = ends[0]] {
      int16_t block[256];
      ssize_t got;
      while ((got = read(fd, block, sizeof block)) > 0) {
        const auto now = std::chrono::steady_clock::now();
        bool loud = false;
        for (ssize_t i = 0; i < got / 2; ++i) loud = loud || std::abs(block[i]) > kLoud;
        std::lock_guard lock(mutex_);
        if (loud && !firstLoud_) firstLoud_ = now;
        reads_ += 1;
      }
      close(fd);
    });
    return true;
  }
  ~MonitorClock() {
    if (!reader_.joinable()) return;
    kill(parec_, SIGTERM);
    reader_.join();
    waitpid(parec_, nullptr, 0);
  }
  // Samples have come in since start.
  bool flowing() {
    std::lock_guard lock(mutex_);
    return reads_ > 0;
  }
  // Forgets the last sound heard: the next loud read is the next track's first sound.
  void arm() {
    std::lock_guard lock(mutex_);
    firstLoud_.reset();
  }
  std::optional<std::chrono::steady_clock::time_point> firstLoud() {
    std::lock_guard lock(mutex_);
    return firstLoud_;
  }

 private:
  pid_t parec_ = -1;
  std::thread reader_;
  std::mutex mutex_;
  std::optional<std::chrono::steady_clock::time_point> firstLoud_;
  long long reads_ = 0;
};

// Times every event the UI thread handles at the top level (a queued result, a paint, a
// timer): the longest is the longest the UI thread was kept from anything else.
class TimingApplication : public QApplication {
 public:
  using QApplication::QApplication;
  bool notify(QObject* receiver, QEvent* event) override {
    if (depth_++ > 0) {
      const bool handled = QApplication::notify(receiver, event);
      --depth_;
      return handled;
    }
    QElapsedTimer clock;
    clock.start();
    const bool handled = QApplication::notify(receiver, event);
    --depth_;
    longestEventMs = std::max(longestEventMs, clock.nsecsElapsed() / 1e6);
    if (afterEvent) afterEvent();
    return handled;
  }
  double longestEventMs = 0;
  std::function<void()> afterEvent;

 private:
  int depth_ = 0;
};

TimingApplication* timingApp() { return static_cast<TimingApplication*>(QCoreApplication::instance()); }

// Tells when the picture box has been painted with a picture.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QLabel& box) : box_(box) { box.installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint && !box_.pixmap().isNull()) painted = true;
    return false;
  }
  bool painted = false;

 private:
  QLabel& box_;
};

double djpegMs(const QString& jpeg) {
  std::vector<double> times;
  for (int i = 0; i < 9; ++i) {
    QElapsedTimer clock;
    clock.start();
    QProcess djpeg;
    djpeg.start(QStringLiteral("djpeg"), {QStringLiteral("-outfile"), QStringLiteral("/dev/null"), jpeg});
    if (!djpeg.waitForFinished(10000) || djpeg.exitCode() != 0) return -1;
    times.push_back(clock.nsecsElapsed() / 1e6);
  }
  return median(times);
}

void DoubleClickToSound(benchmark::State& state) {
  const bool companions = state.range(0) != 0;
  const bool text = state.range(0) == 2;
  sonelka::testing::TempConfigHome home;
  sonelka::testing::TempFolder files;
  const QString folder = files.makeFolder(QStringLiteral("music"));
  for (const QString& name : {QStringLiteral("A"), QStringLiteral("B")}) {
    files.write(QStringLiteral("music/") + name + QStringLiteral(".wav"), markedTrack());
    if (text) files.write(QStringLiteral("music/") + name + QStringLiteral(".TXT"), sixtyKilobytesOfText());
    if (companions) {
      files.write(QStringLiteral("music/") + name + QStringLiteral(".JPG"),
                  jpegOfSquares(4000, 3000, 50, name == u"A" ? 1 : 2));
    }
  }
  home.root().write(QStringLiteral("config/tavur/sonelka/SONELKA.INI"),
                    (QStringLiteral("[OPTIONS]\r\nDirectry=") + folder +
                     QStringLiteral("\r\nTxtList.Show=-1\r\nGrpDsp.Show=-1\r\n"))
                        .toUtf8());

  sonelka::ProgramServices services;
  services.dialogs = std::make_unique<sonelka::testing::ScriptedDialogs>();
  services.transport = std::make_unique<sonelka::platform::PulseTransport>();
  services.programFolder = files.makeFolder(QStringLiteral("program"));
  sonelka::Program program(std::move(services));
  sonelka::StartUp(program);
  sonelka::platform::ListBox& names = *program.form<sonelka::PlaylistWindow>().LST_DspFileName;
  sonelka::PictureWindow& picture = program.form<sonelka::PictureWindow>();
  MonitorClock monitor;
  if (!monitor.start() || !sonelka::testing::pumpUntil([&] { return monitor.flowing(); }, 5000)) {
    state.SkipWithError("parec did not start");
    return;
  }

  std::vector<double> soundMs, pictureMs, afterSoundMs, handlerMs, eventMs;
  int round = 0;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i, ++round) {
      const int entry = (round + 1) % 2;
      // The click: while a track plays it does nothing, so the double-click loads.
      names.setListIndex(entry);
      monitor.arm();

      PaintWatch paint(*picture.Picture1);
      QElapsedTimer clock;
      clock.start();
      const auto clicked = std::chrono::steady_clock::now();
      emit names.DblClick();
      handlerMs.push_back(clock.nsecsElapsed() / 1e6);
      timingApp()->longestEventMs = 0;

      // One loop waits for both: the first loud read of the monitor, and the picture's paint.
      QEventLoop loop;
      double heardMs = -1;
      double paintedMs = companions ? -1 : 0;
      const auto finishIfDone = [&] {
        if (heardMs >= 0 && paintedMs >= 0) loop.quit();
      };
      timingApp()->afterEvent = [&] {
        if (paintedMs < 0 && paint.painted) {
          paintedMs = clock.nsecsElapsed() / 1e6;
          finishIfDone();
        }
      };
      QTimer poll;
      QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (heardMs >= 0) return;
        if (const auto loud = monitor.firstLoud()) {
          heardMs = std::chrono::duration<double, std::milli>(*loud - clicked).count();
          finishIfDone();
        }
      });
      poll.start(5);
      QTimer::singleShot(5000, &loop, &QEventLoop::quit);
      loop.exec();
      timingApp()->afterEvent = nullptr;
      soundMs.push_back(heardMs);
      if (std::getenv("SONELKA_BENCH_ROUNDS") != nullptr) {
        std::fprintf(stderr, "round %d: sound %.1f ms, picture %.1f ms\n", round, heardMs, paintedMs);
      }
      if (companions) {
        pictureMs.push_back(paintedMs);
        afterSoundMs.push_back(paintedMs - heardMs);
        eventMs.push_back(timingApp()->longestEventMs);
      }
      sonelka::testing::pumpFor(300);  // the track plays on quietly
    }
  }
  state.counters["sound_ms_median"] = median(soundMs);
  state.counters["sound_ms_max"] = largest(soundMs);
  state.counters["handler_ms_max"] = largest(handlerMs);
  if (companions) {
    state.counters["picture_ms_median"] = median(pictureMs);
    state.counters["picture_ms_max"] = largest(pictureMs);
    state.counters["after_sound_ms_median"] = median(afterSoundMs);
    state.counters["after_sound_ms_max"] = largest(afterSoundMs);
    state.counters["ui_event_ms_max"] = largest(eventMs);
    state.counters["djpeg_ms_median"] = djpegMs(folder + QStringLiteral("/A.JPG"));
  }
  program.End();
}

BENCHMARK(DoubleClickToSound)
    ->ArgName("companions")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  return runSoundBenchmarks<TimingApplication>(argc, argv);
}
