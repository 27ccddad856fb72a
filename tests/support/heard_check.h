#pragma once
// What a listener heard, against a model of it: the sink's monitor decoded sample for
// sample into stretches of the tracks, paired with the stretches the model says are heard.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/transport_model.h"

namespace sonelka::testing {

// A sink that cannot rewind mixes a stream that starts once the last one's last sample
// is heard into its next block, and today the new stream starts only when the old one's
// tail has been heard through the sink's latency: about 20 ms of silence (two blocks as
// the monitor is read), and a little for the timer that starts it. The goal is under
// 2 ms, which FormatChangeTest keeps; this bound only catches a join that loses sound.
inline constexpr double kStreamChangeGapMs = 25;

struct HeardFigures {
  int joins = 0;                         // tracks that followed one another back to back
  int brokenJoins = 0;                   // of those, with a gap, an overlap or a lost sample
  int streamChanges = 0;                 // of those, from one stream to the next
  long long longestStreamChangeGap = 0;  // frames of silence, the most at one of them
};

// The same tracks in the same order, each from where it should start, whole ones to
// their last sample, and tracks that follow one another back to back without a break.
// samples: each track's samples as the sink plays them, by id; nameOf names an id. A
// join from one stream to the next (a change of format) may have a silence of up to
// kStreamChangeGapMs, on the test server's plain sinks.
// What differs, or nothing.
std::optional<std::string> compareHeard(const std::vector<HeardSegment>& modelHeard,
                                        const std::vector<int16_t>& recording,
                                        const std::vector<std::vector<int16_t>>& samples,
                                        const std::function<std::string(int)>& nameOf, HeardFigures* figures);

}  // namespace sonelka::testing
