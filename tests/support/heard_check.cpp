#include "support/heard_check.h"

#include <QtGlobal>
#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "support/monitor_recorder.h"
#include "support/sound_analysis.h"

namespace sonelka::testing {

std::optional<std::string> compareHeard(const std::vector<HeardSegment>& modelHeard,
                                        const std::vector<int16_t>& recording,
                                        const std::vector<std::vector<int16_t>>& samples,
                                        const std::function<std::string(int)>& nameOf,
                                        HeardFigures* figures) {
  constexpr double kFramesPerMs = MonitorRecorder::kRate / 1000.0;
  constexpr qint64 kShortMs = 80;  // a stretch cut this soon may be lost or come with a block more
  const DecodedRecording decoded = decodeRuns(recording, MonitorRecorder::kChannels, samples);
  // A play cut within a few samples of its start leaves less than a probe can tell.
  if (decoded.longestStray >= 32) return std::to_string(decoded.strayFrames) + " frames of stray sound";
  // A pause splits a stretch; it goes on from the same sample.
  std::vector<HeardRun> runs;
  std::vector<long long> gapBefore;  // frames between the run and the one before it
  long long endOfLast = -1;          // in the recording
  for (const HeardRun& run : decoded.runs) {
    const long long gap = run.recordedFrame - endOfLast;
    endOfLast = run.recordedFrame + run.frames;
    if (!runs.empty() && runs.back().track == run.track &&
        runs.back().trackFrame + runs.back().frames == run.trackFrame) {
      runs.back().frames += run.frames;
      continue;
    }
    gapBefore.push_back(gap);
    runs.push_back(run);
  }
  std::vector<HeardSegment> expected;
  for (const HeardSegment& segment : modelHeard) {
    if (segment.resumed && !expected.empty() && expected.back().id == segment.id &&
        expected.back().untilMs == segment.fromMs) {
      expected.back().untilMs = segment.untilMs;
      expected.back().wallUntil = segment.wallUntil;
      expected.back().whole = segment.whole;
      expected.back().cutRightAfter = segment.cutRightAfter;
      continue;
    }
    expected.push_back(segment);
  }
  const auto describeHeard = [&] {
    std::ostringstream text;
    text << "\n  expected:";
    for (const HeardSegment& s : expected)
      text << " " << nameOf(s.id) << "[" << s.fromMs << "," << s.untilMs << (s.whole ? "]" : ")");
    text << "\n  heard:   ";
    for (const HeardRun& r : runs)
      text << " " << nameOf(r.track) << "[" << qRound64(r.trackFrame / kFramesPerMs) << ","
           << qRound64((r.trackFrame + r.frames) / kFramesPerMs) << "]";
    return text.str();
  };
  // A stretch cut within a sink block or so of its start may be heard as a fragment or
  // not at all, and a sink that cannot rewind plays on for the block it has when a play
  // is cut: such short stretches pair up where they can and are passed over where not.
  const auto startsNear = [&](const HeardRun& run, const HeardSegment& of) {
    const double toleranceMs =
        of.exactStart ? 2.0 : static_cast<double>(TransportModel::kPositionToleranceMs);
    return run.track == of.id &&
           std::abs(run.trackFrame / kFramesPerMs - static_cast<double>(of.fromMs)) <= toleranceMs;
  };
  // Also the last few ms of a track played from just before its end, which a cut right
  // after may take before the sink plays them.
  // Also the last few ms of a track played from just before its end, which a cut right
  // after may take before the sink plays them.
  const auto shortSegment = [](const HeardSegment& of) {
    return of.untilMs - of.fromMs < (of.whole ? kShortMs / 2 : kShortMs);
  };
  const auto shortRun = [&](const HeardRun& run) {
    return run.frames / kFramesPerMs < static_cast<double>(kShortMs);
  };
  const auto framesOf = [&](int id) {
    return static_cast<long long>(samples[static_cast<size_t>(id)].size()) / MonitorRecorder::kChannels;
  };
  // Expected stretches e..last heard as run r: a new play of the same track from where
  // the last one was cut may follow it without a break, heard as one stretch.
  const auto heardAs = [&](size_t e, size_t last, const HeardRun& run) {
    if (!startsNear(run, expected[e])) return false;
    for (size_t k = e + 1; k <= last; ++k) {
      if (expected[k].id != expected[e].id ||
          std::abs(expected[k].fromMs - expected[k - 1].untilMs) > TransportModel::kPositionToleranceMs)
        return false;
    }
    // A cut right after the end may still take the last block of it.
    if (expected[last].whole && expected[last].cutRightAfter)
      return run.trackFrame + run.frames >=
             framesOf(run.track) - TransportModel::kCutAfterEndMs * kFramesPerMs;
    if (expected[last].whole) return run.trackFrame + run.frames == framesOf(run.track);
    const double heardMs = run.frames / kFramesPerMs;
    return std::abs(heardMs - static_cast<double>(expected[last].untilMs - expected[e].fromMs)) <=
           static_cast<double>(TransportModel::kPositionToleranceMs);
  };
  // The first way through both lists, if any: each expected stretch heard as a run, or
  // short and passed over; each run one of them, or a short fragment.
  struct Step {
    size_t e, last, r;  // last < e: nothing paired
  };
  std::vector<std::vector<int>> known(expected.size() + 1, std::vector<int>(runs.size() + 1, -1));
  std::vector<Step> path;
  const std::function<bool(size_t, size_t)> align = [&](size_t e, size_t r) -> bool {
    if (e == expected.size() && r == runs.size()) return true;
    int& memo = known[e][r];
    if (memo == 0) return false;
    for (size_t last = e; e < expected.size() && r < runs.size() && last < expected.size(); ++last) {
      if (!heardAs(e, last, runs[r])) continue;
      path.push_back({e, last, r});
      if (align(last + 1, r + 1)) return true;
      path.pop_back();
    }
    if (e < expected.size() && shortSegment(expected[e]) && align(e + 1, r)) return true;
    if (r < runs.size() && shortRun(runs[r]) && align(e, r + 1)) return true;
    memo = 0;
    return false;
  };
  if (!align(0, 0)) return "what was heard differs" + describeHeard();
  const HeardSegment* previous = nullptr;
  for (const Step& step : path) {
    const HeardSegment& first = expected[step.e];
    const HeardSegment& last = expected[step.last];
    // A whole track and the one played behind it in time: one follows the other at once,
    // unless the one behind was cut right at the join (a flush near the sink's block).
    if (previous != nullptr && previous->whole && previous->wallUntil == first.wallFrom &&
        first.wallPlayed <= previous->wallUntil - TransportModel::kJoinMarginMs &&
        (first.whole || first.untilMs - first.fromMs >= kShortMs)) {
      if (figures != nullptr) ++figures->joins;
      const bool newStream = previous->stream != first.stream;
      if (newStream && figures != nullptr) {
        ++figures->streamChanges;
        figures->longestStreamChangeGap = std::max(figures->longestStreamChangeGap, gapBefore[step.r]);
      }
      const long long allowed = newStream ? static_cast<long long>(kStreamChangeGapMs * kFramesPerMs) : 0;
      if (gapBefore[step.r] > allowed) {
        if (figures != nullptr) ++figures->brokenJoins;
        return "the join before heard stretch " + std::to_string(step.r) + " has a break of " +
               std::to_string(gapBefore[step.r]) + " frames" + describeHeard();
      }
    }
    previous = &last;
  }
  return std::nullopt;
}

}  // namespace sonelka::testing
