// A timed text against the sound heard: the real transport plays a tone to a null sink
// of a private pulseaudio server, whose monitor is recorded with parec (20 ms latency,
// the sink works in 10 ms blocks), while the follower lights the lines of a text in a
// plain-text box (offscreen).
//
//   LitAgainstHeard   ten lines, one every 250 ms; lit_late_ms: how much later than its
//                     tag was heard each line was lit (negative: earlier), worst and mean
//                     of the absolute values; clock_late_ms: the same against the
//                     transport's position when the line was lit (the follower's own
//                     part: its timer);
//   StampAgainstHeard Ctrl+T's stamp at ten moments 250 ms apart while the tone plays;
//                     stamp_off_ms: the stamped tag against the moment heard at the
//                     press, worst and mean of the absolute values.
// The moment heard is counted in frames as parec delivered them after the tone's first
// sample, so it reads up to one parec fragment (10-20 ms) late.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTextBlock>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "companion/timed_line_follower.h"
#include "platform/audio/pulse_transport.h"
#include "platform/toolkit/lit_text_edit.h"
#include "sound_bench_main.h"
#include "support/monitor_recorder.h"
#include "support/pulse_server.h"
#include "support/pump.h"
#include "support/sound_analysis.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace {

using sonelka::testing::MonitorRecorder;

constexpr int kLines = 10;
constexpr int kStepMs = 250;
constexpr int kLoud = 64;

double framesToMs(long long frames) { return frames * 1000.0 / MonitorRecorder::kRate; }

struct Run {
  sonelka::testing::TempFolder folder;
  QString tone = folder.file(QStringLiteral("tone.wav"));
  sonelka::platform::PulseTransport transport;
  sonelka::platform::LitTextEdit box;
  sonelka::TimedLineFollower follower{box, transport, nullptr};
  MonitorRecorder recorder;

  bool start(const QString& text) {
    sonelka::testing::ToneSpec spec;
    spec.frames = spec.rate * (kLines + 2) * kStepMs / 1000;
    if (!sonelka::testing::writeTone(tone, spec) || !recorder.start()) return false;
    box.setLineWrapMode(QPlainTextEdit::NoWrap);
    box.resize(400, 300);
    box.show();
    transport.setFileName(tone);
    if (transport.command(QStringLiteral("Open")) != 0) return false;
    box.setPlainText(text);
    follower.followOpenTrack();
    return true;
  }
  long long framesHeard() {
    return static_cast<long long>(recorder.samples().size()) / MonitorRecorder::kChannels;
  }
  // The first frame of the tone in the recording, once it has played.
  long long toneStart() {
    sonelka::testing::pumpFor(300);
    return sonelka::testing::findSound(recorder.stop(), MonitorRecorder::kChannels, kLoud).firstFrame;
  }
};

// Worst and mean of the absolute values, and the mean with its sign.
struct Spread {
  double worst = 0;
  double sum = 0;
  double signedSum = 0;
  int count = 0;
  void add(double ms) {
    worst = std::max(worst, std::abs(ms));
    sum += std::abs(ms);
    signedSum += ms;
    ++count;
  }
  void report(benchmark::State& state, const std::string& name) const {
    state.counters[name + "_worst"] = worst;
    state.counters[name + "_mean"] = count > 0 ? sum / count : 0;
    state.counters[name + "_signed"] = count > 0 ? signedSum / count : 0;
  }
};

void LitAgainstHeard(benchmark::State& state) {
  QString text = QStringLiteral("[ti:tone]\n");
  for (int n = 1; n <= kLines; ++n) {
    const int ms = n * kStepMs;
    text += QStringLiteral("[00:%1.%2]line %3\n")
                .arg(ms / 1000, 2, 10, QChar(u'0'))
                .arg(ms % 1000 / 10, 2, 10, QChar(u'0'))
                .arg(n);
  }
  Spread late;
  Spread clockLate;
  for (auto _ : state) {
    Run run;
    if (!run.start(text)) {
      state.SkipWithError("could not start the tone");
      return;
    }
    struct Lit {
      int line;
      long long frames;
      qint64 position;
    };
    std::vector<Lit> lit;
    QObject::connect(&run.follower, &sonelka::TimedLineFollower::lineLit, &run.follower, [&](int line) {
      if (line > 0) lit.push_back({line, run.framesHeard(), run.transport.position()});
    });
    run.transport.command(QStringLiteral("Play"));
    sonelka::testing::pumpUntil(
        [&] { return run.transport.mode() != sonelka::platform::TransportMode::Playing; }, 20000);
    const long long start = run.toneStart();
    if (start < 0 || lit.size() != kLines) {
      state.SkipWithError("the lines or the tone were missed");
      return;
    }
    for (const Lit& each : lit) {
      late.add(framesToMs(each.frames - start) - each.line * kStepMs);
      clockLate.add(static_cast<double>(each.position - each.line * kStepMs));
    }
  }
  late.report(state, "lit_late_ms");
  clockLate.report(state, "clock_late_ms");
}

void StampAgainstHeard(benchmark::State& state) {
  QString text;
  for (int n = 1; n <= kLines; ++n) text += QStringLiteral("line %1\n").arg(n);
  Spread off;
  for (auto _ : state) {
    Run run;
    if (!run.start(text)) {
      state.SkipWithError("could not start the tone");
      return;
    }
    std::vector<long long> pressedAt;
    QTimer presses;
    presses.setTimerType(Qt::PreciseTimer);
    QObject::connect(&presses, &QTimer::timeout, &presses, [&] {
      if (pressedAt.size() >= kLines) return presses.stop();
      pressedAt.push_back(run.framesHeard());
      run.follower.stampCaretLine();
    });
    run.transport.command(QStringLiteral("Play"));
    presses.start(kStepMs);
    sonelka::testing::pumpUntil(
        [&] { return run.transport.mode() != sonelka::platform::TransportMode::Playing; }, 20000);
    const long long start = run.toneStart();
    if (start < 0 || pressedAt.size() != kLines) {
      state.SkipWithError("the presses or the tone were missed");
      return;
    }
    for (int n = 0; n < kLines; ++n) {
      const QList<sonelka::TimeTag> tags =
          sonelka::leadingTimeTags(run.box.document()->findBlockByNumber(n).text());
      if (tags.isEmpty()) {
        state.SkipWithError("a line was not stamped");
        return;
      }
      off.add(static_cast<double>(tags.first().ms) - framesToMs(pressedAt[n] - start));
    }
  }
  off.report(state, "stamp_off_ms");
}

BENCHMARK(LitAgainstHeard)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();
BENCHMARK(StampAgainstHeard)->Iterations(3)->Unit(benchmark::kSecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  return runSoundBenchmarks<QApplication>(argc, argv);
}
