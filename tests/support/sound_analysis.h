#pragma once
// Measures on recorded interleaved 16-bit samples: where the sound is, how loud, at what
// pitch, and the longest silence inside it.

#include <cstdint>
#include <vector>

namespace sonelka::testing {

struct SoundSpan {
  long long firstFrame = -1;  // -1: no frame rises above the threshold
  long long lastFrame = -1;
};

// Frames where any channel's magnitude exceeds threshold.
SoundSpan findSound(const std::vector<int16_t>& samples, int channels, int threshold);

// Root mean square of channel 0 over [first, last].
double rmsOf(const std::vector<int16_t>& samples, int channels, SoundSpan span);

// Frequency of channel 0 over [first, last], from its rising zero crossings.
double frequencyOf(const std::vector<int16_t>& samples, int channels, int rate, SoundSpan span);

// The longest run of frames inside span where no channel exceeds threshold.
long long longestQuietRun(const std::vector<int16_t>& samples, int channels, int threshold, SoundSpan span);

// Where each of a row of tracks lies in a recording that should hold them back to back,
// sample for sample: the frame its first samples are found at (-1: not found) and how
// many of its frames follow there unchanged. A join is clean when a track is matched
// whole and the next one starts right after it.
struct HeardTrack {
  long long firstFrame = -1;
  long long matchedFrames = 0;
};
std::vector<HeardTrack> alignTracks(const std::vector<int16_t>& recording, int channels,
                                    const std::vector<std::vector<int16_t>>& tracks);

// The stretches of a recording that are some track's own samples unchanged: which track,
// from which of its frames, how many, and where in the recording. Stray counts loud
// frames that are no track's (a click, a re-rendered block, another format's sound).
struct HeardRun {
  int track = 0;
  long long trackFrame = 0;
  long long frames = 0;
  long long recordedFrame = 0;
};
struct DecodedRecording {
  std::vector<HeardRun> runs;
  long long strayFrames = 0;
  long long longestStray = 0;  // frames in a row
};
DecodedRecording decodeRuns(const std::vector<int16_t>& recording, int channels,
                            const std::vector<std::vector<int16_t>>& tracks);

// The runs joined where one goes on from the other, in the track and in the recording:
// each a stretch of one track heard without a break.
std::vector<HeardRun> joinRuns(const std::vector<HeardRun>& runs);

}  // namespace sonelka::testing
