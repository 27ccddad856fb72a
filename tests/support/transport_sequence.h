#pragma once
// Random sequences of transport commands, run on the real transport against the test
// server and checked after every step against TransportModel: mode, position,
// completions, and at the end that nothing plays on.

#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/audio/pulse_transport.h"
#include "support/heard_check.h"
#include "support/pulse_server.h"
#include "support/temp_env.h"
#include "support/transport_model.h"

namespace sonelka::testing {

enum class Step { Open, Play, Pause, Stop, StopButton, Prev, Next, Seek, Close, Wait };

struct Action {
  Step step = Step::Wait;
  int arg = 0;  // Open: the track's index; Seek: the target in ms; Wait: ms
};

using Sequence = std::vector<Action>;

// The tracks a sequence opens, written once into a folder: two of one format, one of
// another, one shorter than the end lead, a damaged file and a missing one.
class SequenceTracks {
 public:
  explicit SequenceTracks(const TempFolder& folder);
  static constexpr int kCount = 6;
  static const char* name(int index);  // "a", "b", "c", "short", "damaged", "missing"
  static std::optional<int> indexOf(const QString& name);
  QString path(int index) const { return paths_[static_cast<size_t>(index)]; }
  const ModelTrack& track(int index) const { return tracks_[static_cast<size_t>(index)]; }
  // The samples of each track as the sink plays them (empty for another format).
  const std::vector<std::vector<int16_t>>& samples() const { return samples_; }
  static bool sinkFormat(int index);
  bool ready() const { return ready_; }

 private:
  std::vector<QString> paths_;
  std::vector<ModelTrack> tracks_;
  std::vector<std::vector<int16_t>> samples_;
  bool ready_ = true;
};

// "open:a, play, wait:800, pause, stopbutton, play" and back.
std::string describe(const Sequence& sequence);
std::optional<Sequence> parseSequence(const std::string& text);

Sequence randomSequence(std::mt19937& random);
// Tracks of the sink's format played one behind the other, each opened and played as
// the one before ends (or, now and then, cut first): the joins a listener hears most.
Sequence joinSequence(std::mt19937& random);

// Runs one sequence on a transport of its own. Returns what diverged from the model, or
// nothing when every step matched and the stream was quiet at the end. With listen (and
// only tracks in the sink's own format), the monitor is recorded and what is heard is
// checked too: every track in order, whole ones to the sample, joins without a break.
std::optional<std::string> runSequence(const Sequence& sequence, const SequenceTracks& tracks,
                                       const PulseServer& server, bool listen = false,
                                       HeardFigures* figures = nullptr);
bool canListen(const Sequence& sequence);

// A shorter sequence that still diverges, found by leaving steps out.
Sequence shrink(Sequence sequence, const SequenceTracks& tracks, const PulseServer& server, int budget);

}  // namespace sonelka::testing
