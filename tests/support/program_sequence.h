#pragma once
// Sequences of user actions on the whole program (its windows, the desktop session with
// media keys and hand-overs, the real transport on the test server), checked after every
// step against the player model over the transport model, and at the end the sink's
// monitor, sample for sample, against what the models say is heard: every track heard
// whole to its last sample, in the models' order.

#include <QtGlobal>
#include <optional>
#include <string>
#include <vector>

#include "support/heard_check.h"

namespace sonelka::testing {

enum class UserStep {
  Play,
  Pause,
  Stop,
  Next,
  Prev,
  Click,
  CtrlClick,
  DoubleClick,
  MediaNext,
  MediaPrevious,
  MediaPlayPause,
  HandOver,      // a later start given the file
  HandOverPlay,  // the same with --play
  OpenUri,       // the sound menu's
  All,           // the Repeat menu's items
  One,
  Selected,
  Wait
};

struct UserAction {
  UserStep step = UserStep::Wait;
  int arg = 0;  // the entry, or the ms of a wait
};

// 44.1 kHz forms the sink takes sample for sample: its own, a mono one and an 8-bit one,
// each on a stream of its own.
enum class SampleForm { Stereo16, Mono16, Stereo8 };

struct FolderTrack {
  qint64 ms = 1000;  // a multiple of 10: a whole number of frames
  SampleForm form = SampleForm::Stereo16;
};

struct ProgramSequence {
  std::vector<FolderTrack> tracks;  // a.wav, b.wav, ...
  std::vector<UserAction> steps;
};

// "2500 300m 1200u | SEL, ctrl:b, dbl:a, wait:3000, next" and back; m a mono track, u
// an 8-bit one.
std::string describe(const ProgramSequence& sequence);
std::optional<ProgramSequence> parseProgramSequence(const std::string& text);

// A folder of 2 or of 12 tracks of 0.3 to 12 s, of one form or of several, a repeat
// mode, a start (Play, a double-click, Next, Prev, a media key, a hand-over) and what a
// user does next.
ProgramSequence randomProgramSequence(unsigned seed);

// Runs one sequence on a program of its own, on the sound server and the session bus
// this process was pointed at. What diverged, or nothing.
std::optional<std::string> runProgramSequence(const ProgramSequence& sequence,
                                              HeardFigures* figures = nullptr);

}  // namespace sonelka::testing
