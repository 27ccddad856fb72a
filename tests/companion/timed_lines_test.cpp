/*
 * Pins down how song lines with bracketed time tags are read, searched by playback position and
 * written back. Free functions take one line of text at a time, while TimedLines takes the whole
 * list, applies its offset line and answers with indexes into that list. Times are whole
 * milliseconds throughout. The larger tests walk a table of rows, and SCOPED_TRACE puts the row's
 * name or number into a failure message, because a failed EXPECT lets the loop go on to the next
 * row.
 */
#include "companion/timed_lines.h"

#include <gtest/gtest.h>

#include "support/qt_printers.h"

using namespace Qt::StringLiterals;

namespace sonelka {
namespace {

// A tag counts only at the very start of the line and in strict form: two or more digits for
// minutes, two for seconds below 60, then optionally two or three fraction digits after a dot or
// colon. Two digits are hundredths, so [01:02.34] gives 60000 + 2000 + 340 = 62340. A malformed
// tag is left among the words.
TEST(TimedLines, ReadsTheTagsALineStartsWith) {
  const struct {
    const char* name;
    QString line;
    QList<qint64> ms;  // the tags' times, none for a line without time
    // Word tags are dropped only if the line has a leading time tag, and the blanks around them
    // shrink to one, so " spark <00:03.000> light" gives "spark light". QString's == treats null
    // and empty alike, so the QString() row accepts either.
    QString words;
  } cases[] = {
      {"minutes and seconds", u"[00:12]歌詞"_s, {12000}, u"歌詞"_s},
      {"hundredths", u"[01:02.34]words"_s, {62340}, u"words"_s},
      {"thousandths", u"[01:02.345]words"_s, {62345}, u"words"_s},
      {"minutes past 59", u"[125:00.50]late"_s, {7500500}, u"late"_s},
      {"several tags: sung several times",
       u"[00:10.00][00:40.00][01:10.00]chorus"_s,
       {10000, 40000, 70000},
       u"chorus"_s},
      {"blanks after the tags are no words", u"[00:01.00]  spaced  "_s, {1000}, u"spaced"_s},
      {"a tag without words", u"[00:05.00]"_s, {5000}, QString()},
      {"a later tag inside the words stays a word", u"[00:01.00]a [00:02.00]b"_s, {1000}, u"a [00:02.00]b"_s},
      {"one-digit minutes and seconds", u"[1:2]x"_s, {}, u"[1:2]x"_s},
      {"one-digit minutes", u"[1:02.00]x"_s, {}, u"[1:02.00]x"_s},
      {"sixty seconds", u"[00:60.00]x"_s, {}, u"[00:60.00]x"_s},
      {"a negative time", u"[-00:01]x"_s, {}, u"[-00:01]x"_s},
      {"one fraction digit", u"[00:01.5]x"_s, {}, u"[00:01.5]x"_s},
      {"four fraction digits", u"[00:01.5000]x"_s, {}, u"[00:01.5000]x"_s},
      {"a colon before the fraction", u"[00:01:50]x"_s, {1500}, u"x"_s},
      {"a colon before three fraction digits", u"[00:01:505]x"_s, {1505}, u"x"_s},
      {"a colon before one fraction digit", u"[00:01:5]x"_s, {}, u"[00:01:5]x"_s},
      {"word tags are no words",
       u"[00:02.00]<00:02.500> spark <00:03.000> light"_s,
       {2000},
       u"spark light"_s},
      {"word tags inside words",
       u"[00:01.00]<00:01.00>Li<00:01.20>ne <00:01.50>one<00:02:00>"_s,
       {1000},
       u"Line one"_s},
      {"a bad word tag is a word", u"[00:01.00]<0:1>x <00:01.2>y"_s, {1000}, u"<0:1>x <00:01.2>y"_s},
      {"word tags of a line without time", u"a <00:01.00>b"_s, {}, u"a <00:01.00>b"_s},
      {"no closing bracket", u"[00:01.50x"_s, {}, u"[00:01.50x"_s},
      {"a tag in the middle of a line", u"words [00:12.00]"_s, {}, u"words [00:12.00]"_s},
      {"a blank before the tag", u" [00:12.00]x"_s, {}, u"[00:12.00]x"_s},
      {"an ID tag", u"[ar:歌手]"_s, {}, u"[ar:歌手]"_s},
      {"a wide digit", u"[０0:12.00]x"_s, {}, u"[０0:12.00]x"_s},
      {"a bad tag after a good one ends the tags", u"[00:01.00][0:2]x"_s, {1000}, u"[0:2]x"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    QList<qint64> ms;
    for (const TimeTag& tag : leadingTimeTags(row.line)) ms << tag.ms;
    EXPECT_EQ(ms, row.ms);
    EXPECT_EQ(wordsOfLine(row.line), row.words);
  }
}

// The key is matched in any letter case, and the value must be a whole number up to the closing
// bracket. An unreadable value gives nullopt rather than 0, which is a valid offset.
TEST(TimedLines, ReadsTheOffsetLine) {
  const struct {
    const char* name;
    QString line;
    std::optional<qint64> offset;
  } cases[] = {
      {"plus", u"[offset:+500]"_s, 500},
      {"minus", u"[offset:-250]"_s, -250},
      {"no sign", u"[offset:40]"_s, 40},
      {"letter case", u"[Offset:+5]"_s, 5},
      {"empty", u"[offset:]"_s, std::nullopt},
      {"not a number", u"[offset:+5x]"_s, std::nullopt},
      {"no closing bracket", u"[offset:+5"_s, std::nullopt},
      {"another ID tag", u"[length:03:20]"_s, std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(offsetOfLine(row.line), row.offset);
  }
}

TEST(TimedLines, TheLinesSungAreThoseOfTheLastTagAtOrBeforeThePosition) {
  const TimedLines lines(QStringList{u"[ti:題名]"_s, u"[00:01.00]one"_s, u"plain"_s,
                                     u"[00:03.00][00:07.00]chorus"_s, u"[00:05.00]two"_s,
                                     u"[00:05:00]its translation"_s, u"[00:09.00][00:09.00]twice at once"_s});
  const struct {
    qint64 position;
    QList<int> lines;
    // The next time is strictly later than the position: at 1000 it is 3000, not 1000. After the
    // last tag there is none.
    std::optional<qint64> next;
  } cases[] = {
      {0, {}, 1000},
      {999, {}, 1000},
      {1000, {1}, 3000},
      {2999, {1}, 3000},
      {3000, {3}, 5000},
      {5000, {4, 5}, 7000},
      {6999, {4, 5}, 7000},
      {7000, {3}, 9000},
      {9000, {6}, std::nullopt},
      {900000, {6}, std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(lines.linesAt(row.position), row.lines);
    EXPECT_EQ(lines.lineAt(row.position), row.lines.isEmpty() ? -1 : row.lines.first());
    EXPECT_EQ(lines.nextTimeAfter(row.position), row.next);
  }
  EXPECT_TRUE(TimedLines(QStringList{u"[ar:歌手]"_s, u"[offset:+100]"_s, u"words"_s}).empty());
}

TEST(TimedLines, TheOffsetMovesEveryTagEarlierAndNeverBeforeTheStart) {
  const TimedLines earlier(
      QStringList{u"[00:00.20]first"_s, u"[offset:+500]"_s, u"[00:02.00]second"_s, u"[offset:+9000]"_s});
  EXPECT_EQ(earlier.offset(), 500);  // the first offset line counts
  EXPECT_EQ(earlier.lineAt(0), 0);
  EXPECT_EQ(earlier.lineAt(1499), 0);
  EXPECT_EQ(earlier.lineAt(1500), 2);
  // These two are inverses: heardAt turns a tag's time into the position where it takes effect,
  // and tagFor turns a position into the time to write in a tag.
  EXPECT_EQ(earlier.heardAt(2000), 1500);
  EXPECT_EQ(earlier.tagFor(1500), 2000);

  // A negative offset delays the tags: 1000 + 250 = 1250. The offset line itself takes index 0.
  const TimedLines later(QStringList{u"[offset:-250]"_s, u"[00:01.00]x"_s});
  EXPECT_EQ(later.lineAt(1249), -1);
  EXPECT_EQ(later.lineAt(1250), 1);
}

TEST(TimedLines, AWordIsSungFromItsTagToTheNextAndWordTagsAreChanges) {
  // Line 0 starts with words before its first word tag; line 1 ends on a tag of its own.
  const QString first = u"[00:01.00]Oh <00:01.50>my <00:02.00>love"_s;
  const QString second = u"[00:03.00] <00:03.00>sing<00:03.40>ing <00:03.80>"_s;
  const TimedLines lines(QStringList{first, second, u"[00:05.00]plain"_s, u"[offset:+100]"_s});
  const struct {
    int line;
    qint64 position;
    std::optional<qsizetype> sung;
  } cases[] = {
      {0, 900, first.indexOf(u'<')},  // the words before the first tag go with the line
      {0, 1399, first.indexOf(u'<')},
      {0, 1400, first.indexOf(u"<00:02"_s)},
      {0, 1900, first.size()},
      {1, 2899, 0},  // only a blank before the first tag: nothing is sung yet
      {1, 2900, second.indexOf(u"<00:03.40>"_s)},
      {1, 3300, second.indexOf(u"<00:03.80>"_s)},
      {1, 3700, second.size()},
      {2, 4900, std::nullopt},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.position);
    EXPECT_EQ(lines.sungLength(row.line, row.position), row.sung);
  }
  QList<qint64> changes;
  // Starting at -1 lets a change at 0 be found as well. Each step must return a strictly later
  // time, or the loop would not end.
  for (std::optional<qint64> at = lines.nextTimeAfter(-1); at; at = lines.nextTimeAfter(*at)) changes << *at;
  EXPECT_EQ(changes, (QList<qint64>{900, 1400, 1900, 2900, 3300, 3700, 4900}));
  EXPECT_EQ(lines.offsetLine(), 3);
}

TEST(TimedLines, AnOffsetLineIsWrittenAsItIsRead) {
  const struct {
    qint64 offset;
    QString line;
  } cases[] = {{100, u"[offset:+100]"_s}, {-250, u"[offset:-250]"_s}, {0, u"[offset:0]"_s}};
  for (const auto& row : cases) {
    SCOPED_TRACE(row.offset);
    EXPECT_EQ(offsetLineText(row.offset), row.line);
    EXPECT_EQ(offsetOfLine(row.line), row.offset);
    // The length covers the tag alone, so text behind the closing bracket can be kept when the tag
    // is replaced.
    EXPECT_EQ(offsetTagLength(row.line + u"  note"_s), row.line.size());
  }
}

// Cutting instead of rounding keeps 59999 at 59.99; rounding up could yield sixty seconds, which
// the reader refuses. Minutes run past 99 without hours, and a negative time becomes zero.
TEST(TimedLines, AStampCutsToHundredths) {
  const struct {
    qint64 ms;
    QString tag;
  } cases[] = {
      {0, u"[00:00.00]"_s},     {12340, u"[00:12.34]"_s}, {12349, u"[00:12.34]"_s},
      {59999, u"[00:59.99]"_s}, {60000, u"[01:00.00]"_s}, {6000000, u"[100:00.00]"_s},
      {-20, u"[00:00.00]"_s},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.ms);
    EXPECT_EQ(timeTagText(row.ms), row.tag);
    const QList<TimeTag> back = leadingTimeTags(row.tag);
    // ASSERT leaves the test here, since back[0] must not be read from an empty list.
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0].length, row.tag.size());
  }
}

}  // namespace
}  // namespace sonelka
