/*
 * Works on entry numbers alone, counting modulo the list's size, and leaves the playing to the
 * caller.
 */
#include "playback/track_navigator.h"

namespace sonelka {

int NeighbourEntry(int count, int from, Direction direction, RepeatMode repeat, const QList<bool>& selected) {
  if (count <= 0 || repeat == RepeatMode::None) return -1;
  if (repeat == RepeatMode::One) return from;
  // One entry on, or one back, wrapping round the list.
  const bool forward = direction == Direction::Next;
  // Going back adds count - 1 so the remainder never turns negative: with 5 entries, from 0 gives
  // (0 + 4) % 5 = 4.
  const int step = forward ? 1 : count - 1;
  const int start = from < 0 ? (forward ? 0 : count - 1) : (from + step) % count;
  if (repeat == RepeatMode::All) return start;
  for (int walked = 0, entry = start; walked < count; ++walked, entry = (entry + step) % count) {
    if (entry < selected.size() && selected[entry]) return entry;
  }
  return -1;
}

}  // namespace sonelka
