#pragma once
// Which playlist entry plays after or before another, by the repeat mode. No windows:
// the player hands in the playlist's size and selected flags.

#include <QList>

#include "program/playlist_state.h"

namespace sonelka {

enum class Direction { Next, Previous };

// The entry to play after (Next) or before (Previous) entry from of count entries;
// from -1 when the open track is in no entry. All steps to the neighbour, wrapping;
// Selected to the nearest selected entry that way, wrapping, from itself included
// last; One gives from back (the caller replays the open track); None, an empty list,
// or Selected with nothing selected give -1: nothing plays. selected holds count flags.
int NeighbourEntry(int count, int from, Direction direction, RepeatMode repeat, const QList<bool>& selected);

}  // namespace sonelka
