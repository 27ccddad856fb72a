#pragma once
// Where the current play stands on its stream: the transport's one state machine for a
// play, changed only by PulseTransport::setPhase. Which phase may follow which, and why:
//
//   from              to                 why
//   Silent, Ended,    Starting           a play starts: the reader thread writes its first
//   Draining, Heard                      buffer (behind what is still heard of the track
//                                        before, on the same stream)
//   Starting          Feeding, Tail      its first buffer is written: it starts
//   Starting          Waiting            its first buffer is written while the retired
//                                        stream of another format still plays its tail
//   Waiting           Feeding, Tail      the retired stream's tail has been heard: it starts
//   Starting, Waiting Held               paused before it started
//   Held              Feeding, Tail      resumed
//   Held              Waiting            resumed while the retired stream's tail still plays
//   Held              Starting           resumed before its first buffer was all written
//   Feeding           Tail               the file has given its last sample
//   Feeding, Tail     Held               paused
//   Tail              Ended              its end is reported, the end lead before it is heard
//   Ended             Draining           all of it has gone to the sink
//   Ended, Draining   Heard              its last sample has been heard
//   Ended, Draining   EndHeld            paused after its end was reported, before the
//                                        player took the end
//   EndHeld           Ended              resumed: the end is taken, the tail plays out
//   any               Silent             cut short (Stop, Close, Open, a new Play, Prev,
//                                        Next), a new stream, or the stream was lost
//
// Anything else is a programming error, reported loudly in debug builds.

namespace sonelka::platform {

enum class PlayPhase {
  Silent,    // nothing of it is queued: not started yet, or cut short
  Starting,  // its first buffer is being written; the stream waits corked
  Waiting,   // written on a corked stream that starts when the retired one has been heard
  Held,      // paused before its end was reported; nothing waits to start it
  Feeding,   // plays; the file is still being written
  Tail,      // plays; all of it is written; its end is still to be reported
  Ended,     // its end was reported; its last samples are still to be heard
  Draining,  // they have all gone to the sink, whose buffer still plays them
  EndHeld,   // paused after its end was reported: the end comes when it is resumed
  Heard,     // heard to its last sample
};

constexpr bool phaseMayFollow(PlayPhase from, PlayPhase to) {
  using P = PlayPhase;
  if (to == P::Silent) return true;
  switch (from) {
    case P::Silent:
    case P::Heard:
      return to == P::Starting;
    case P::Starting:
      return to == P::Feeding || to == P::Tail || to == P::Waiting || to == P::Held;
    case P::Waiting:
      return to == P::Feeding || to == P::Tail || to == P::Held;
    case P::Held:
      return to == P::Feeding || to == P::Tail || to == P::Waiting || to == P::Starting;
    case P::Feeding:
      return to == P::Tail || to == P::Held;
    case P::Tail:
      return to == P::Ended || to == P::Held;
    case P::Ended:
      return to == P::Draining || to == P::Heard || to == P::EndHeld || to == P::Starting;
    case P::Draining:
      return to == P::Heard || to == P::EndHeld || to == P::Starting;
    case P::EndHeld:
      return to == P::Ended;
  }
  return false;
}

const char* phaseName(PlayPhase phase);

}  // namespace sonelka::platform
