#include "support/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace sonelka::testing {
namespace {

bool loud(const std::vector<int16_t>& samples, int channels, long long frame, int threshold) {
  for (int c = 0; c < channels; ++c) {
    if (std::abs(static_cast<int>(samples[static_cast<size_t>(frame * channels + c)])) > threshold) {
      return true;
    }
  }
  return false;
}

}  // namespace

SoundSpan findSound(const std::vector<int16_t>& samples, int channels, int threshold) {
  SoundSpan span;
  const auto frames = static_cast<long long>(samples.size()) / channels;
  for (long long f = 0; f < frames; ++f) {
    if (!loud(samples, channels, f, threshold)) continue;
    if (span.firstFrame < 0) span.firstFrame = f;
    span.lastFrame = f;
  }
  return span;
}

double rmsOf(const std::vector<int16_t>& samples, int channels, SoundSpan span) {
  if (span.firstFrame < 0) return 0.0;
  double sum = 0.0;
  for (long long f = span.firstFrame; f <= span.lastFrame; ++f) {
    const double value = samples[static_cast<size_t>(f * channels)];
    sum += value * value;
  }
  return std::sqrt(sum / static_cast<double>(span.lastFrame - span.firstFrame + 1));
}

double frequencyOf(const std::vector<int16_t>& samples, int channels, int rate, SoundSpan span) {
  if (span.firstFrame < 0) return 0.0;
  long long crossings = 0;
  long long firstCrossing = -1, lastCrossing = -1;
  for (long long f = span.firstFrame + 1; f <= span.lastFrame; ++f) {
    if (samples[static_cast<size_t>((f - 1) * channels)] < 0 &&
        samples[static_cast<size_t>(f * channels)] >= 0) {
      if (firstCrossing < 0) firstCrossing = f;
      lastCrossing = f;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(lastCrossing - firstCrossing);
}

long long longestQuietRun(const std::vector<int16_t>& samples, int channels, int threshold, SoundSpan span) {
  long long longest = 0, run = 0;
  for (long long f = span.firstFrame; span.firstFrame >= 0 && f <= span.lastFrame; ++f) {
    run = loud(samples, channels, f, threshold) ? 0 : run + 1;
    if (run > longest) longest = run;
  }
  return longest;
}

std::vector<HeardTrack> alignTracks(const std::vector<int16_t>& recording, int channels,
                                    const std::vector<std::vector<int16_t>>& tracks) {
  constexpr long long kProbeFrames = 64;  // enough for a tone to be found in one place
  const auto recorded = static_cast<long long>(recording.size()) / channels;
  const auto sample = [&](long long frame, int channel) { return recording[static_cast<size_t>(frame * channels + channel)]; };
  std::vector<HeardTrack> heard;
  long long cursor = 0;
  for (const std::vector<int16_t>& track : tracks) {
    const auto frames = static_cast<long long>(track.size()) / channels;
    const long long probe = std::min(kProbeFrames, frames);
    const auto matchesAt = [&](long long at, long long frame) {
      for (int c = 0; c < channels; ++c)
        if (sample(at + frame, c) != track[static_cast<size_t>(frame * channels + c)]) return false;
      return true;
    };
    HeardTrack found;
    for (long long at = cursor; probe > 0 && at + probe <= recorded && found.firstFrame < 0; ++at) {
      long long f = 0;
      while (f < probe && matchesAt(at, f)) ++f;
      if (f == probe) found.firstFrame = at;
    }
    if (found.firstFrame >= 0) {
      while (found.matchedFrames < frames && found.firstFrame + found.matchedFrames < recorded &&
             matchesAt(found.firstFrame, found.matchedFrames)) {
        ++found.matchedFrames;
      }
      cursor = found.firstFrame + found.matchedFrames;
    }
    heard.push_back(found);
  }
  return heard;
}

}  // namespace sonelka::testing
