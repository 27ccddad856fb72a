#pragma once
// Sound tests share one private pulseaudio server a suite; each test gets a fresh
// transport, a temporary folder for its WAVE files and a log of the completions the
// transport reported.

#include <gtest/gtest.h>

#include <QString>
#include <memory>
#include <vector>

#include "platform/audio/pulse_transport.h"
#include "support/monitor_recorder.h"
#include "support/pulse_server.h"
#include "support/pump.h"
#include "support/sound_analysis.h"
#include "support/temp_env.h"
#include "support/wave_fixtures.h"

namespace sonelka::testing {

// Generous: a loaded machine or a sanitizer build may be slow; nothing waits this long
// when the code is right.
constexpr int kWaitMs = 8000;
// A recorded sample above this is sound; the null sink's monitor gives exact zeros.
constexpr int kLoud = 64;

inline double framesToMs(long long frames) { return frames * 1000.0 / MonitorRecorder::kRate; }

// Spins until the recording holds sound followed by quietMs of silence: the tail of
// whatever played has reached the sink.
inline bool waitUntilQuietAfterSound(MonitorRecorder& recorder, int quietMs = 300) {
  return pumpUntil(
      [&] {
        const std::vector<int16_t>& samples = recorder.samples();
        const SoundSpan span = findSound(samples, MonitorRecorder::kChannels, kLoud);
        const auto frames = static_cast<long long>(samples.size()) / MonitorRecorder::kChannels;
        return span.lastFrame >= 0 && framesToMs(frames - span.lastFrame) > quietMs;
      },
      kWaitMs);
}

class SoundTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server_ = std::make_unique<PulseServer>();
    server_->start();
  }
  static void TearDownTestSuite() { server_.reset(); }

  void SetUp() override {
    ASSERT_TRUE(server_->isRunning()) << server_->log().toStdString();
    QObject::connect(&transport, &platform::Transport::completion,
                     [this](int code) { completions.push_back(code); });
  }

  // A tone file in the test's folder; the test ASSERTs that it is not empty.
  QString tone(const QString& name, const ToneSpec& spec) {
    const QString path = folder.file(name);
    return writeTone(path, spec) ? path : QString();
  }

  int openFile(const QString& path) {
    transport.setFileName(path);
    return transport.command(QStringLiteral("Open"));
  }

  bool waitForCompletions(int count, int timeoutMs = kWaitMs) {
    return pumpUntil([&] { return static_cast<int>(completions.size()) >= count; }, timeoutMs);
  }

  static inline std::unique_ptr<PulseServer> server_;
  TempFolder folder;
  platform::PulseTransport transport;
  std::vector<int> completions;
};

}  // namespace sonelka::testing
