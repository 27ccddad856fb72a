/*
 * Makes, parses, runs and shrinks sequences of transport commands. A run gives each command to the
 * real transport and to TransportModel on one clock, then compares mode, length, position and
 * completion codes; the first difference is kept as a message and ends the run. Completions arrive
 * by signal into a list that is matched in order with the model's. When listening, the monitor's
 * recording is compared at the end with the stretches the model says were heard. The tracks are
 * written beforehand by SequenceTracks, and a run only reads them.
 */
#include "support/transport_sequence.h"

#include <QElapsedTimer>
#include <algorithm>
#include <functional>
#include <mutex>
#include <sstream>
#include <utility>

#include "support/heard_check.h"
#include "support/monitor_recorder.h"
#include "support/pump.h"
#include "support/sound_analysis.h"
#include "support/wave_fixtures.h"

namespace sonelka::testing {
namespace {

using platform::TransportButton;

struct TrackSpec {
  const char* name;
  qint64 ms;
  // Written as 48000 Hz mono float. Its samples are not kept, so a sequence that opens such a
  // track is not listened to.
  bool otherFormat;
  double frequency;
};

// Frequencies whose samples do not repeat within a track, so a stretch of recording
// tells which track and where in it.
const TrackSpec kTrackSpecs[] = {
    {"a", 700, false, 437.3},
    {"b", 1100, false, 551.7},
    {"c", 600, true, 659.1},
    {"short", 120, false, 771.9},  // shorter than the end lead
};
// These ids follow the four rows of kTrackSpecs, and the SequenceTracks constructor appends the
// two files in this order. A new row in the table moves both, and kCount too.
constexpr int kDamaged = 4;
constexpr int kMissing = 5;

struct StepName {
  Step step;
  const char* name;
  bool hasArgument;
};

// parseSequence and describe both go by hasArgument, so what one writes the other reads. nameOf
// falls back to the first row, so a Step without a row here would be described as "open".
const StepName kStepNames[] = {
    {Step::Open, "open", true},
    {Step::Play, "play", false},
    {Step::Pause, "pause", false},
    {Step::Stop, "stop", false},
    {Step::StopButton, "stopbutton", false},
    {Step::Prev, "prev", false},
    {Step::Next, "next", false},
    {Step::Seek, "seek", true},
    {Step::Close, "close", false},
    {Step::Wait, "wait", true},
};

// The first change of the play phase the transport's table does not allow, made on any
// of its threads.
std::mutex phaseFaultLock;
std::optional<std::string> phaseFault;

// Called on whichever thread makes the change, hence the lock. The text is copied into a string,
// so description need not outlive the call.
void recordPhaseFault(const char* description) {
  const std::lock_guard<std::mutex> hold(phaseFaultLock);
  if (!phaseFault) phaseFault = description;
}

// Reads and clears under one lock, so a fault is reported once and one that arrives meanwhile is
// kept for the next call.
std::optional<std::string> takePhaseFault() {
  const std::lock_guard<std::mutex> hold(phaseFaultLock);
  return std::exchange(phaseFault, std::nullopt);
}

const StepName& nameOf(Step step) {
  for (const StepName& each : kStepNames)
    if (each.step == step) return each;
  return kStepNames[0];
}

// One run: the real transport and the model side by side on one clock.
class SequenceRun {
 public:
  SequenceRun(const SequenceTracks& tracks, const PulseServer& server, bool listen)
      : tracks_(tracks), server_(server), listen_(listen) {
    // phaseFault outlives the run objects, so one left by an earlier run is dropped here, before
    // the handler can record any for this run.
    takePhaseFault();
    platform::PulseTransport::setPhaseFaultHandler(&recordPhaseFault);
    // Only collects the code. takeCompletions matches it later, when the model has been given the
    // same command.
    QObject::connect(&transport_, &platform::Transport::completion,
                     [this](int code) { actual_.push_back(code); });
    clock_.start();
  }
  // Runs before the members are destroyed, so the handler is already off when transport_ goes.
  ~SequenceRun() { platform::PulseTransport::setPhaseFaultHandler(nullptr); }
  SequenceRun(const SequenceRun&) = delete;
  SequenceRun& operator=(const SequenceRun&) = delete;

  std::optional<std::string> run(const Sequence& sequence, HeardFigures* figures) {
    if (listen_ && !recorder_.start()) return "the monitor could not be recorded";
    // Restarted once the recorder runs, so the time its start took is not part of the model's
    // times.
    clock_.restart();
    for (size_t i = 0; i < sequence.size() && !failure_; ++i) {
      step_ = i;
      perform(sequence[i]);
    }
    if (!failure_) finish();
    if (!failure_ && listen_) {
      // SIZE_MAX stands for "after the last step" in the message that fail writes.
      step_ = SIZE_MAX;
      // finish has waited for quiet by now, so the recording reaches past the last stretch the
      // model expects.
      const std::optional<std::string> differs = compareHeard(
          model_.heard(), recorder_.stop(), tracks_.samples(),
          [](int id) { return std::string(SequenceTracks::name(id)); }, figures);
      if (differs) fail(*differs);
    }
    return failure_;
  }

 private:
  qint64 now() const { return clock_.elapsed(); }

  // Keeps the first message only. Both sides are read at this moment, so call it before anything
  // else moves them.
  void fail(const std::string& what) {
    if (failure_) return;
    std::ostringstream text;
    text << "step " << step_ << " at " << now() << " ms: " << what << " (mode " << transport_.modeValue()
         << ", model " << static_cast<int>(model_.mode()) << ", position " << transport_.position()
         << ", model " << model_.position(now()) << ")";
    failure_ = text.str();
  }

  // Waits until the model is sure again whether the running play has ended.
  void settleEnd() {
    // An end reported meanwhile reaches the model through takeCompletions; otherwise the wait
    // lasts until the model no longer calls the end uncertain.
    while (!failure_ && model_.endUncertain(now())) {
      pumpFor(4);
      takeCompletions();
    }
  }

  void perform(const Action& action) {
    // While an end may or may not have been reported, a command could have two right outcomes, so
    // that is waited out first. The time is read after the wait, and the model gets this one value
    // for the whole step.
    settleEnd();
    const qint64 at = now();
    switch (action.step) {
      case Step::Open: {
        transport_.setFileName(tracks_.path(action.arg));
        const int error = transport_.command(QStringLiteral("Open"));
        const int expected = model_.open(tracks_.track(action.arg), at);
        if (error != expected)
          fail("Open gave " + std::to_string(error) + ", not " + std::to_string(expected));
        break;
      }
      case Step::Play:
        transport_.command(QStringLiteral("Play"));
        model_.play(at);
        break;
      case Step::Pause:
        transport_.pressButton(TransportButton::Pause);
        model_.pause(at);
        break;
      case Step::Stop:
        transport_.command(QStringLiteral("Stop"));
        model_.stop(at);
        break;
      case Step::StopButton:
        transport_.pressButton(TransportButton::Stop);
        model_.stopAtStart(at);
        break;
      case Step::Prev:
        transport_.command(QStringLiteral("Prev"));
        model_.prev(at);
        break;
      case Step::Next:
        transport_.pressButton(TransportButton::Next);
        model_.next(at);
        break;
      case Step::Seek:  // as the position bar does
        transport_.setFrom(action.arg);
        model_.setFrom(action.arg);
        // While playing, the new place takes effect through a fresh Play; in other modes it is
        // only set. The real transport's mode decides for both sides, so the model gets a Play
        // exactly when the transport does.
        if (transport_.mode() == platform::TransportMode::Playing) {
          transport_.command(QStringLiteral("Play"));
          model_.play(at);
        }
        break;
      case Step::Close:
        transport_.command(QStringLiteral("Close"));
        model_.close(at);
        break;
      case Step::Wait: {
        const qint64 until = at + action.arg;
        while (!failure_ && now() < until) {
          // Slices of at most 20 ms keep the matching close to the arrival of a code, since
          // acceptEnd judges it by the current time. A wait of 50 ms asks for 20, 20 and about 10.
          pumpFor(static_cast<int>(std::min<qint64>(until - now(), 20)));
          takeCompletions();
          if (model_.endOverdue(now())) fail("the end of the play never came");
        }
        break;
      }
    }
    pumpFor(10);  // the completions a command posts
    check();
  }

  // A code the model already lists must match it in order. One beyond the list can only be a
  // play's end, which comes at the transport's own time: it must be 1 and acceptEnd must agree.
  // With {1} expected and {1, 1} received, the first is compared and the second goes to acceptEnd.
  void takeCompletions() {
    while (!failure_ && matched_ < actual_.size()) {
      const int code = actual_[matched_];
      const std::vector<int>& expected = model_.completions();
      if (matched_ < expected.size()) {
        if (code != expected[matched_])
          fail("completion " + std::to_string(code) + ", expected " + std::to_string(expected[matched_]));
      } else if (code != 1 || !model_.acceptEnd(now())) {
        fail("completion " + std::to_string(code) + " that the model does not expect");
      }
      ++matched_;
    }
  }

  // Completions come first, because an end taken there changes what the model expects of
  // everything after it.
  void check() {
    takeCompletions();
    if (failure_) return;
    if (const std::optional<std::string> fault = takePhaseFault()) return fail(*fault);
    if (model_.endOverdue(now())) return fail("the end of the play never came");
    if (model_.completions().size() != actual_.size()) return fail("a completion is missing");
    // Mode and position have two right answers here, so they are left to a later check.
    if (model_.endUncertain(now())) return;
    if (transport_.modeValue() != static_cast<int>(model_.mode())) return fail("mode differs");
    if (transport_.length() != model_.length()) return fail("length differs");
    const qint64 position = transport_.position();
    const qint64 expected = model_.position(now());
    // Exact while the model is sure of the place, otherwise within 120 ms either way.
    if (model_.positionExact() ? position != expected
                               : std::abs(position - expected) > TransportModel::kPositionToleranceMs) {
      return fail("position differs");
    }
    // Reached only when the positions agreed, so a wrong value never moves the model. With the
    // model paused at 500 and the transport at 580, the check passes and the model takes 580.
    model_.settlePosition(position);
  }

  // Whatever plays is heard out; then nothing may keep the sink running, and every track
  // opened behind a tail has been told heard.
  void finish() {
    step_ = SIZE_MAX;
    // A paused play is not waited for, as its end would not come.
    while (!failure_ && model_.mode() == TransportModel::Mode::Playing) {
      pumpFor(10);
      takeCompletions();
      if (model_.endOverdue(now())) fail("the end of the last play never came");
    }
    // An end is reported ahead of the last sound, so the tail is still to be heard. With now at
    // 4800 and the last sample due at 5000, the wait lasts until 5400, and a stray completion in
    // that time still fails the run.
    const qint64 quietAt = std::max(model_.quietAfter(), now()) + 400;
    while (!failure_ && now() < quietAt) {
      pumpFor(20);
      takeCompletions();
    }
    if (failure_) return;
    if (const std::optional<std::string> fault = takePhaseFault()) return fail(*fault);
    if (model_.completions().size() != actual_.size()) return fail("completions differ at the end");
    // While paused the tail before it waits too.
    if (model_.mode() != TransportModel::Mode::Paused && transport_.previousTrackStillHeard())
      return fail("the open track was never told heard");
    // The sink may need a while to leave RUNNING after the last sound, hence a wait with a limit
    // and not a single look.
    if (!pumpUntil([&] { return server_.sinkState(PulseServer::kSinkA) != QLatin1String("RUNNING"); }, 1500))
      fail("the sink still runs with nothing to play");
  }

  // Held by reference, so the tracks and the server must outlive the run.
  const SequenceTracks& tracks_;
  const PulseServer& server_;
  const bool listen_;
  MonitorRecorder recorder_;
  platform::PulseTransport transport_;
  TransportModel model_;
  QElapsedTimer clock_;
  std::vector<int> actual_;
  // How many codes of actual_ are dealt with, and so the index of the next one in both lists.
  size_t matched_ = 0;
  size_t step_ = 0;
  std::optional<std::string> failure_;
};

}  // namespace

// A track's id is its place in paths_ and tracks_, so both grow together. samples_ has entries for
// the table's rows only. The writers stand left of && so that they run even after an earlier
// failure, and ready_ stays false once one has failed.
SequenceTracks::SequenceTracks(const TempFolder& folder) {
  for (const TrackSpec& spec : kTrackSpecs) {
    ToneSpec tone;
    if (spec.otherFormat) {
      tone.encoding = WaveEncoding::Float32;
      tone.rate = 48000;
      tone.channels = 1;
    }
    // Multiplied before dividing, so a rate that is no multiple of 1000 loses nothing: 600 ms at
    // 48000 is 28800 frames.
    tone.frames = spec.ms * tone.rate / 1000;
    tone.frequency = spec.frequency;
    const QString path = folder.file(QString::fromLatin1(spec.name) + QStringLiteral(".wav"));
    ready_ = writeTone(path, tone) && ready_;
    const int id = static_cast<int>(paths_.size());
    paths_.push_back(path);
    tracks_.push_back({id, spec.ms, spec.otherFormat ? 1 : 0, 0});
    // The other format gets an empty entry, which keeps ids and samples_ in step. The bytes are
    // taken as 16-bit samples, so ToneSpec's defaults must stay 16-bit PCM.
    const QByteArray data = spec.otherFormat ? QByteArray() : readDataChunk(path);
    const auto* first = reinterpret_cast<const int16_t*>(data.constData());
    samples_.emplace_back(first, first + data.size() / 2);
  }
  const QString damaged = folder.file(QStringLiteral("damaged.wav"));
  ready_ = writeBrokenWave(damaged, BrokenWave::TruncatedHeader) && ready_;
  paths_.push_back(damaged);
  tracks_.push_back({kDamaged, 0, 0, platform::transport_error::kNotPlayable});
  // Only the path is made, with no file behind it, so that Open has something to miss.
  paths_.push_back(folder.file(QStringLiteral("missing.wav")));
  tracks_.push_back({kMissing, 0, 0, platform::transport_error::kFileNotFound});
}

// Damaged and missing tracks count as the sink's format, as they add no sound that could not be
// compared. Testing them first also keeps their ids from indexing the table.
bool SequenceTracks::sinkFormat(int index) { return index >= kDamaged || !kTrackSpecs[index].otherFormat; }

bool canListen(const Sequence& sequence) {
  return std::all_of(sequence.begin(), sequence.end(), [](const Action& action) {
    return action.step != Step::Open || SequenceTracks::sinkFormat(action.arg);
  });
}

const char* SequenceTracks::name(int index) {
  if (index == kDamaged) return "damaged";
  if (index == kMissing) return "missing";
  return kTrackSpecs[index].name;
}

std::optional<int> SequenceTracks::indexOf(const QString& name) {
  for (int i = 0; i < kCount; ++i)
    if (name == QLatin1String(SequenceTracks::name(i))) return i;
  return std::nullopt;
}

// Writes what parseSequence reads back: Open with track 3 and Wait with 800 become "open:short,
// wait:800".
std::string describe(const Sequence& sequence) {
  std::string text;
  for (const Action& action : sequence) {
    if (!text.empty()) text += ", ";
    const StepName& step = nameOf(action.step);
    text += step.name;
    if (action.step == Step::Open) {
      text += std::string(":") + SequenceTracks::name(action.arg);
    } else if (step.hasArgument) {
      text += ":" + std::to_string(action.arg);
    }
  }
  return text;
}

std::optional<Sequence> parseSequence(const std::string& text) {
  Sequence sequence;
  // Empty text gives an empty sequence, not a failure. A part of blanks alone is not skipped; it
  // matches no step and is refused.
  for (const QString& token : QString::fromStdString(text).split(u',', Qt::SkipEmptyParts)) {
    const QStringList parts = token.trimmed().split(u':');
    const StepName* found = nullptr;
    for (const StepName& each : kStepNames)
      if (parts[0] == QLatin1String(each.name)) found = &each;
    // Refuses "wait" and "play:5" alike. Past this line a step with an argument is sure to have
    // parts[1].
    if (found == nullptr || (parts.size() == 2) != found->hasArgument) return std::nullopt;
    Action action{found->step, 0};
    if (found->step == Step::Open) {
      const std::optional<int> index = SequenceTracks::indexOf(parts[1]);
      if (!index) return std::nullopt;
      action.arg = *index;
    } else if (found->hasArgument) {
      bool ok = false;
      action.arg = parts[1].toInt(&ok);
      if (!ok) return std::nullopt;
    }
    sequence.push_back(action);
  }
  return sequence;
}

Sequence randomSequence(std::mt19937& random) {
  // Weights of the steps, in the order of Step; waits are common so ends are crossed.
  std::discrete_distribution<int> steps({18, 18, 8, 5, 6, 5, 4, 6, 4, 26});
  // Mostly tracks that play; now and then a damaged or missing one.
  std::discrete_distribution<int> tracks({30, 25, 15, 15, 8, 7});
  // Counts the steps after the first Open, so a sequence has 6 to 13.
  std::uniform_int_distribution<int> length(5, 12);
  std::uniform_int_distribution<int> wait(0, 900);
  // Reaches past the longest track, 1100 ms, so some seeks land beyond the end.
  std::uniform_int_distribution<int> seek(0, 1200);
  Sequence sequence{{Step::Open, tracks(random)}};
  const int count = length(random);
  for (int i = 0; i < count; ++i) {
    Action action{static_cast<Step>(steps(random)), 0};
    // An argument is drawn only for a step that uses it. Changing the draws or their order changes
    // the sequence a given seed produces.
    if (action.step == Step::Open) action.arg = tracks(random);
    if (action.step == Step::Wait) action.arg = wait(random);
    if (action.step == Step::Seek) action.arg = seek(random);
    sequence.push_back(action);
  }
  return sequence;
}

Sequence joinSequence(std::mt19937& random) {
  // "a", "b" and "short": all of the sink's format, so canListen holds for the result.
  const int sinkTracks[] = {0, 1, 3};
  std::uniform_int_distribution<int> pick(0, 2);
  std::uniform_int_distribution<int> early(0, 150);
  std::bernoulli_distribution cutFirst(0.1);
  Sequence sequence;
  for (int i = 0; i < 5; ++i) {
    const int index = sinkTracks[pick(random)];
    sequence.push_back({Step::Open, index});
    sequence.push_back({Step::Play, 0});
    // Short of the end; the next Open waits for the end to be reported, as a player's
    // next track does.
    const int ms = static_cast<int>(kTrackSpecs[index].ms) - 400 + early(random);
    // "b" waits 700 to 850 of its 1100 ms; with nothing ahead of it, its end is reported at about
    // 900. "short" comes out between -280 and -130, which becomes 0.
    sequence.push_back({Step::Wait, std::max(ms, 0)});
    if (cutFirst(random)) sequence.push_back({Step::Stop, 0});
  }
  return sequence;
}

// Each call has a new transport and model. If a track is of another format, listening is dropped
// without an error and figures is left alone.
std::optional<std::string> runSequence(const Sequence& sequence, const SequenceTracks& tracks,
                                       const PulseServer& server, bool listen, HeardFigures* figures) {
  SequenceRun run(tracks, server, listen && canListen(sequence));
  return run.run(sequence, figures);
}

// One pass from the back, trying each step but the first. A removal stays if the shorter sequence
// still fails, with whatever message, and leaves the earlier indexes valid. budget is the number
// of runs allowed, as each takes real time.
Sequence shrink(Sequence sequence, const SequenceTracks& tracks, const PulseServer& server, int budget) {
  for (size_t i = sequence.size(); i-- > 1 && budget > 0;) {
    Sequence shorter = sequence;
    shorter.erase(shorter.begin() + static_cast<std::ptrdiff_t>(i));
    --budget;
    if (runSequence(shorter, tracks, server, true)) sequence = shorter;
  }
  return sequence;
}

}  // namespace sonelka::testing
