#pragma once
// How many folders the playlist's history menu has room for. Loading the options reads a
// stored history size above 64 as one less than this while the playlist is loaded.

namespace sonelka {

inline constexpr int kHistorySlots = 100;

}  // namespace sonelka
