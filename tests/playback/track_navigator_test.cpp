/*
 * Checks the choice of the neighbouring entry as a plain function of count, position, direction,
 * repeat mode and selection flags, with no window or transport involved. Each table row is one
 * call and its expected result. An index of -1 stands for "no entry" on both sides: as the start
 * it means that no entry is current, as the result that nothing should play.
 */
#include "playback/track_navigator.h"

#include <gtest/gtest.h>

namespace sonelka {
namespace {

// Flags missing at the end of a row count as not selected.
struct NeighbourCase {
  const char* name;
  int count;
  // Entry to step from, or -1. From -1, Next begins at the first entry and Previous at the last.
  int from;
  Direction direction;
  RepeatMode repeat;
  QList<bool> selected;
  int expected;
};

class TrackNavigator : public ::testing::TestWithParam<NeighbourCase> {};

TEST_P(TrackNavigator, PicksTheNeighbourByRepeatMode) {
  const NeighbourCase& row = GetParam();
  EXPECT_EQ(NeighbourEntry(row.count, row.from, row.direction, row.repeat, row.selected), row.expected);
}

constexpr Direction kNext = Direction::Next;
constexpr Direction kPrev = Direction::Previous;
constexpr RepeatMode kAll = RepeatMode::All;
constexpr RepeatMode kSel = RepeatMode::Selected;

// Selected mode passes over unselected entries and wraps once round the list. From 2 with entries
// 0 and 2 selected, Next passes 3 and gives 0. The starting entry comes last, so a single selected
// entry gives itself back. With the one flag {true} for four entries, 1 to 3 count as unselected
// and Next from 0 returns to 0. Without any selected entry, or with an empty list, the result is
// -1.
INSTANTIATE_TEST_SUITE_P(
    Table, TrackNavigator,
    ::testing::Values(
        NeighbourCase{"AllNextGoesOn", 4, 1, kNext, kAll, {}, 2},
        NeighbourCase{"AllNextWrapsAfterTheLast", 4, 3, kNext, kAll, {}, 0},
        NeighbourCase{"AllNextOfNoEntryIsTheFirst", 4, -1, kNext, kAll, {}, 0},
        NeighbourCase{"AllPrevGoesBack", 4, 2, kPrev, kAll, {}, 1},
        NeighbourCase{"AllPrevWrapsBeforeTheFirst", 4, 0, kPrev, kAll, {}, 3},
        NeighbourCase{"AllPrevOfNoEntryIsTheLast", 4, -1, kPrev, kAll, {}, 3},
        NeighbourCase{"AllOfOneEntryIsItself", 1, 0, kNext, kAll, {}, 0},
        NeighbourCase{"SelNextSkipsUnselected", 4, 0, kNext, kSel, {true, false, true, false}, 2},
        NeighbourCase{"SelNextWrapsToTheFirstSelected", 4, 2, kNext, kSel, {true, false, true, false}, 0},
        NeighbourCase{"SelNextAfterAnUnselectedLast", 4, 3, kNext, kSel, {true, false, true, false}, 0},
        NeighbourCase{"SelNextFromUnselectedInTheMiddle", 4, 1, kNext, kSel, {true, false, true, false}, 2},
        NeighbourCase{"SelNextOfTheOnlySelectedIsItself", 4, 2, kNext, kSel, {false, false, true, false}, 2},
        NeighbourCase{"SelNextOfNoEntry", 4, -1, kNext, kSel, {false, true, false, true}, 1},
        NeighbourCase{"SelPrevSkipsUnselected", 4, 3, kPrev, kSel, {true, false, false, false}, 0},
        NeighbourCase{"SelPrevWrapsToTheLastSelected", 4, 0, kPrev, kSel, {true, false, false, true}, 3},
        NeighbourCase{"SelPrevFromEntryOne", 4, 1, kPrev, kSel, {true, false, false, true}, 0},
        NeighbourCase{"SelPrevOfTheOnlySelectedIsItself", 4, 1, kPrev, kSel, {false, true, false, false}, 1},
        NeighbourCase{"SelPrevOfNoEntry", 4, -1, kPrev, kSel, {true, false, true, false}, 2},
        NeighbourCase{"SelNothingSelectedPlaysNothing", 4, 1, kNext, kSel, {}, -1},
        NeighbourCase{"SelPrevNothingSelectedPlaysNothing", 4, 1, kPrev, kSel, {}, -1},
        NeighbourCase{"OneGivesTheEntryBack", 4, 2, kNext, RepeatMode::One, {}, 2},
        NeighbourCase{"NonePlaysNothing", 4, 1, kNext, RepeatMode::None, {}, -1},
        NeighbourCase{"EmptyListPlaysNothing", 0, -1, kNext, kAll, {}, -1},
        NeighbourCase{"FlagsShorterThanTheListCountAsUnselected", 4, 0, kNext, kSel, {true}, 0}),
    [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace sonelka
