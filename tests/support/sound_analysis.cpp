/*
 * Measures recordings and compares them with the tracks that were played. findSound gives the span
 * that rmsOf, frequencyOf and longestQuietRun then work on. alignTracks expects the tracks in a
 * known order, while decodeRuns finds pieces of any track anywhere and joinRuns merges those that
 * continue each other. Samples are interleaved, so channel c of frame f is at f * channels + c,
 * and nothing is kept between calls.
 */
#include "support/sound_analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <unordered_map>
#include <utility>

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

// Quiet frames between the first and last loud ones stay inside the span; with no loud frame both
// ends remain -1.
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
  // Both ends of the span are included, so frames 10 to 19 count as ten.
  return std::sqrt(sum / static_cast<double>(span.lastFrame - span.firstFrame + 1));
}

double frequencyOf(const std::vector<int16_t>& samples, int channels, int rate, SoundSpan span) {
  if (span.firstFrame < 0) return 0.0;
  long long crossings = 0;
  long long firstCrossing = -1, lastCrossing = -1;
  for (long long f = span.firstFrame + 1; f <= span.lastFrame; ++f) {
    // Zero counts as the upper side, so the samples -5, 0, 5 make one crossing, at the 0.
    if (samples[static_cast<size_t>((f - 1) * channels)] < 0 &&
        samples[static_cast<size_t>(f * channels)] >= 0) {
      if (firstCrossing < 0) firstCrossing = f;
      lastCrossing = f;
      ++crossings;
    }
  }
  if (crossings < 2) return 0.0;
  // The crossings enclose one period fewer than their number: 11 of them from frame 100 to frame
  // 1100 at 44100 Hz give 10 * 44100 / 1000 = 441 Hz.
  return static_cast<double>(crossings - 1) * rate / static_cast<double>(lastCrossing - firstCrossing);
}

long long longestQuietRun(const std::vector<int16_t>& samples, int channels, int threshold, SoundSpan span) {
  long long longest = 0, run = 0;
  // The check on firstFrame keeps an empty span from indexing frame -1.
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
  const auto sample = [&](long long frame, int channel) {
    return recording[static_cast<size_t>(frame * channels + channel)];
  };
  std::vector<HeardTrack> heard;
  // Each track is sought only behind the match before it, so the tracks must come in playing
  // order. One that is not found leaves the cursor where it was.
  long long cursor = 0;
  for (const std::vector<int16_t>& track : tracks) {
    const auto frames = static_cast<long long>(track.size()) / channels;
    // A track shorter than the probe must match whole; an empty one has a probe of 0 and is
    // reported as not found.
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
      // Counts again from the track's first frame and stops at the first difference, so a track
      // cut short shows matchedFrames below its length.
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

DecodedRecording decodeRuns(const std::vector<int16_t>& recording, int channels,
                            const std::vector<std::vector<int16_t>>& tracks) {
  constexpr long long kProbeFrames = 32;
  // Packs the first two channels into 32 bits, or a mono sample twice. The casts to uint16_t stop
  // a negative sample from spreading its sign over the other half. Further channels are left to
  // same(), which compares them all.
  const auto frameKey = [channels](const int16_t* frame) {
    return (static_cast<uint32_t>(static_cast<uint16_t>(frame[0])) << 16) |
           static_cast<uint16_t>(frame[channels > 1 ? 1 : 0]);
  };
  // Where each pair of samples occurs in the tracks: the candidates a run may start at.
  std::unordered_multimap<uint64_t, std::pair<int, long long>> starts;
  for (int t = 0; t < static_cast<int>(tracks.size()); ++t) {
    const auto frames = static_cast<long long>(tracks[static_cast<size_t>(t)].size()) / channels;
    // A key spans two frames, so a track's last frame starts no run: three frames give starts 0
    // and 1.
    for (long long f = 0; f + 1 < frames; ++f) {
      const int16_t* at = tracks[static_cast<size_t>(t)].data() + f * channels;
      starts.emplace((static_cast<uint64_t>(frameKey(at)) << 32) | frameKey(at + channels),
                     std::make_pair(t, f));
    }
  }
  const auto recorded = static_cast<long long>(recording.size()) / channels;
  const auto same = [&](long long at, int t, long long trackFrame) {
    const std::vector<int16_t>& track = tracks[static_cast<size_t>(t)];
    // Refuses frames past the end of either the track or the recording, which is what ends the
    // unbounded matching loop below.
    if ((trackFrame + 1) * channels > static_cast<long long>(track.size()) || at >= recorded) return false;
    for (int c = 0; c < channels; ++c)
      if (recording[static_cast<size_t>(at * channels + c)] !=
          track[static_cast<size_t>(trackFrame * channels + c)])
        return false;
    return true;
  };
  DecodedRecording decoded;
  long long strayRun = 0;
  long long f = 0;
  while (f < recorded) {
    const int16_t* at = recording.data() + f * channels;
    HeardRun best;
    if (f + 1 < recorded) {
      const auto [first, last] =
          starts.equal_range((static_cast<uint64_t>(frameKey(at)) << 32) | frameKey(at + channels));
      for (auto it = first; it != last; ++it) {
        const auto [t, trackFrame] = it->second;
        // A match must last 32 frames, or to the track's end when that is nearer: a start 10
        // frames before the end needs 10. Shorter chance matches are passed over.
        const long long wanted = std::min<long long>(
            kProbeFrames,
            static_cast<long long>(tracks[static_cast<size_t>(t)].size()) / channels - trackFrame);
        long long n = 0;
        while (n < wanted && same(f + n, t, trackFrame + n)) ++n;
        if (n < wanted) continue;
        while (same(f + n, t, trackFrame + n)) ++n;
        // The longest candidate wins, and on a tie the one met first stays.
        if (n > best.frames) best = {t, trackFrame, n, f};
      }
    }
    if (best.frames == 0) {
      // A track's own silent samples (a sine starts at 0) are found above; what is left
      // is silence or stray sound.
      bool silent = true;
      for (int c = 0; c < channels; ++c) silent = silent && at[c] == 0;
      if (!silent) ++decoded.strayFrames;
      // A silent frame ends a stray run, as a matched run does below.
      strayRun = silent ? 0 : strayRun + 1;
      decoded.longestStray = std::max(decoded.longestStray, strayRun);
      ++f;
      continue;
    }
    strayRun = 0;
    decoded.runs.push_back(best);
    // Skips the whole run, so runs never overlap in the recording.
    f += best.frames;
  }
  return decoded;
}

std::vector<HeardRun> joinRuns(const std::vector<HeardRun>& runs) {
  std::vector<HeardRun> joined;
  for (const HeardRun& run : runs) {
    if (!joined.empty()) {
      HeardRun& last = joined.back();
      // Both positions must continue. After 100 frames from track frame 0 at recorded frame 500, a
      // run from track frame 100 joins only at recorded frame 600; at 601 it stays apart.
      if (run.track == last.track && run.trackFrame == last.trackFrame + last.frames &&
          run.recordedFrame == last.recordedFrame + last.frames) {
        last.frames += run.frames;
        continue;
      }
    }
    joined.push_back(run);
  }
  return joined;
}

}  // namespace sonelka::testing
