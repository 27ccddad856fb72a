/*
 * Checks the search for a playlist entry by name. An exact spelling wins over a case variant
 * wherever either stands, the search direction decides between equals, and -1 means no match. The
 * table runs through findEntry and through EntryIndex, which must agree; a last test adds a filter
 * on the entries.
 */
#include "playback/entry_match.h"

#include <gtest/gtest.h>

namespace sonelka {
namespace {

// Splits at each space, so no name in the tables may contain one.
QStringList words(const char16_t* text) { return QString::fromUtf16(text).split(u' '); }

struct MatchCase {
  const char* name;
  const char16_t* entries;  // separated by spaces
  const char16_t* wanted;
  SearchFrom from;
  int expected;
};

const MatchCase kMatches[] = {
    {"exact beats an earlier case variant", u"A.wav a.wav b.wav", u"a.wav", SearchFrom::Top, 1},
    {"exact beats a later case variant", u"A.wav a.wav", u"A.wav", SearchFrom::Bottom, 0},
    {"case variant when no exact one", u"x.wav B.WAV b.Wav", u"b.wav", SearchFrom::Top, 1},
    {"case variant from the bottom", u"x.wav B.WAV b.Wav", u"b.wav", SearchFrom::Bottom, 2},
    {"first exact of duplicates", u"c.wav c.wav", u"c.wav", SearchFrom::Top, 0},
    {"none", u"c.wav", u"d.wav", SearchFrom::Top, -1},
};

TEST(FindEntry, TakesTheExactSpellingFirst) {
  for (const MatchCase& row : kMatches) {
    SCOPED_TRACE(row.name);
    const QStringList entries = words(row.entries);
    const auto nameAt = [&](int i) { return entries[i]; };
    const QString wanted = QString::fromUtf16(row.wanted);
    const int count = static_cast<int>(entries.size());
    EXPECT_EQ(findEntry(count, nameAt, wanted, row.from), row.expected);
    // The index takes no direction and is held to the search from the top, whatever the row asks:
    // for "x.wav B.WAV b.Wav" it gives 1 even where the row expects 2.
    EXPECT_EQ(EntryIndex(entries).find(wanted), findEntry(count, nameAt, wanted, SearchFrom::Top));
  }
}

TEST(FindEntry, PassesOverEntriesThatAreNotAccepted) {
  const QStringList entries = words(u"a.wav A.wav a.wav");
  const auto nameAt = [&](int i) { return entries[i]; };
  const QString wanted = QStringLiteral("a.wav");
  // With entry 0 refused, the exact spelling at 2 still beats the case variant at 1.
  EXPECT_EQ(findEntry(3, nameAt, wanted, SearchFrom::Top, [](int i) { return i != 0; }), 2);
  EXPECT_EQ(findEntry(3, nameAt, wanted, SearchFrom::Top, [](int i) { return i == 1; }), 1);
}

}  // namespace
}  // namespace sonelka
