#include "playback/track_navigator.h"

namespace sonelka {

namespace {

int nextEntry(int count, int from, RepeatMode repeat, const QList<bool>& selected) {
  const int candidate = (from < 0 || from == count - 1) ? 0 : from + 1;
  if (repeat == RepeatMode::All) return candidate;
  for (int step = 0; step < count; ++step) {
    const int entry = (candidate + step) % count;
    if (entry < selected.size() && selected[entry]) return entry;
  }
  return -1;
}

int previousEntry(int count, int from, RepeatMode repeat, const QList<bool>& selected) {
  const int candidate = from <= 0 ? count - 1 : from - 1;
  if (repeat == RepeatMode::All) return candidate;
  for (int step = 0; step < count; ++step) {
    const int entry = (candidate - step + count) % count;
    if (entry < selected.size() && selected[entry]) return entry;
  }
  return -1;
}

}  // namespace

int NeighbourEntry(int count, int from, Direction direction, RepeatMode repeat, const QList<bool>& selected) {
  if (count <= 0 || repeat == RepeatMode::None) return -1;
  if (repeat == RepeatMode::One) return from;
  return direction == Direction::Next ? nextEntry(count, from, repeat, selected)
                                      : previousEntry(count, from, repeat, selected);
}

}  // namespace sonelka
