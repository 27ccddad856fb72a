/*
 * Parses time tags out of lyric lines and answers what is sung at a position. The free functions
 * read or write one line at a time; the TimedLines constructor runs them over the whole text once
 * and keeps sorted tables, which the queries then search by bisection. Tags are held as written
 * until heardAt() takes the offset off, so the tables and the positions passed to the queries are
 * on the same clock. Character counts refer to the line as it stands in the text, tags included.
 */
#include "companion/timed_lines.h"

#include <algorithm>

namespace sonelka {

namespace {

constexpr qsizetype kMostMinuteDigits = 6;  // keeps every tag far inside qint64
// A tenth digit is left unread, so offsetTagOf() finds it where the closing bracket must be and
// refuses the line. The follower's limit for a nudge is the largest number these digits can say.
constexpr qsizetype kMostOffsetDigits = 9;
constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerMinute = 60 * kMsPerSecond;

// ASCII digits only: QChar::isDigit() also accepts other scripts' digits, for which the
// subtraction of u'0' in readDigits() would give nonsense.
bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// The digits from at, as a number; count receives how many there were.
qint64 readDigits(QStringView text, qsizetype at, qsizetype most, qsizetype& count) {
  qint64 value = 0;
  count = 0;
  while (at + count < text.size() && count < most && isDigit(text[at + count])) {
    value = value * 10 + (text[at + count].unicode() - u'0');
    ++count;
  }
  return value;
}

// A time between open and close at at: mm:ss, then a fraction of two or three digits
// after a point or (as some editors write it) a colon.
std::optional<TimeTag> timeTagAt(QStringView line, qsizetype at, QChar open, QChar close) {
  if (at >= line.size() || line[at] != open) return std::nullopt;
  qsizetype i = at + 1;
  qsizetype count = 0;
  const qint64 minutes = readDigits(line, i, kMostMinuteDigits, count);
  // Out of [1:05] nothing is read: one minute digit is too few. Six are read at most, and a
  // seventh fails the test for the colon.
  if (count < 2) return std::nullopt;
  i += count;
  if (i >= line.size() || line[i] != u':') return std::nullopt;
  ++i;
  const qint64 seconds = readDigits(line, i, 2, count);
  if (count != 2 || seconds > 59) return std::nullopt;
  i += count;
  qint64 fraction = 0;
  if (i < line.size() && (line[i] == u'.' || line[i] == u':')) {
    ++i;
    fraction = readDigits(line, i, 3, count);
    // Two digits are hundredths and three are milliseconds. [01:02.50] gives 50, made 500, and so
    // 60,000 + 2,000 + 500 = 62,500 ms with length 10. One digit, or none after the point, refuses
    // the whole tag, and a fourth digit fails the test for the closing bracket.
    if (count == 2)
      fraction *= 10;
    else if (count != 3)
      return std::nullopt;
    i += count;
  }
  if (i >= line.size() || line[i] != close) return std::nullopt;
  return TimeTag{at, i + 1 - at, minutes * kMsPerMinute + seconds * kMsPerSecond + fraction};
}

// Where the line's words begin. The tags follow each other without gaps from character 0, so the
// end of the last one is the length of them all.
qsizetype leadingTagsLength(QStringView line) {
  const QList<TimeTag> tags = leadingTimeTags(line);
  return tags.isEmpty() ? 0 : tags.last().at + tags.last().length;
}

struct OffsetTag {
  qint64 value;
  qsizetype length;
};

// Accepts the tag at the very start of a line, in either case and with an optional sign.
// [offset:+250] gives value 250 and length 12 + 1 = 13; a blank before the number refuses it.
std::optional<OffsetTag> offsetTagOf(QStringView line) {
  static const QString kOpening = QStringLiteral("[offset:");
  if (!line.startsWith(kOpening, Qt::CaseInsensitive)) return std::nullopt;
  qsizetype i = kOpening.size();
  qint64 sign = 1;
  if (i < line.size() && (line[i] == u'+' || line[i] == u'-')) {
    if (line[i] == u'-') sign = -1;
    ++i;
  }
  qsizetype count = 0;
  const qint64 value = readDigits(line, i, kMostOffsetDigits, count);
  if (count == 0) return std::nullopt;
  i += count;
  if (i >= line.size() || line[i] != u']') return std::nullopt;
  return OffsetTag{sign * value, i + 1};
}

// True for an empty piece too. Only the plain space counts, so a full-width space is treated as a
// character that is sung.
bool blank(QStringView text) {
  return std::all_of(text.begin(), text.end(), [](QChar c) { return c == u' '; });
}

}  // namespace

QList<TimeTag> leadingTimeTags(QStringView line) {
  QList<TimeTag> tags;
  qsizetype at = 0;
  // Stops at the first thing that is not a whole tag, so a tag further into the line is plain
  // text. Each match moves at on by the tag's length, which ends the loop.
  while (const std::optional<TimeTag> tag = timeTagAt(line, at, u'[', u']')) {
    tags.append(*tag);
    at += tag->length;
  }
  return tags;
}

QList<TimeTag> wordTags(QStringView line) {
  QList<TimeTag> tags;
  for (qsizetype at = leadingTagsLength(line); at < line.size(); ++at) {
    if (const std::optional<TimeTag> tag = timeTagAt(line, at, u'<', u'>')) {
      tags.append(*tag);
      // One less than the tag, because the loop adds the last step; a word tag directly behind
      // this one is then still found.
      at += tag->length - 1;
    }
  }
  return tags;
}

std::optional<qint64> offsetOfLine(QStringView line) {
  if (const std::optional<OffsetTag> tag = offsetTagOf(line)) return tag->value;
  return std::nullopt;
}

qsizetype offsetTagLength(QStringView line) {
  const std::optional<OffsetTag> tag = offsetTagOf(line);
  return tag ? tag->length : 0;
}

// QString::number() brings its own minus sign, so only a positive offset needs a sign added here.
QString offsetLineText(qint64 offset) {
  const QString sign = offset > 0 ? QStringLiteral("+") : QString();
  return QStringLiteral("[offset:") + sign + QString::number(offset) + u']';
}

QString wordsOfLine(QStringView line) {
  QString words;
  qsizetype from = leadingTagsLength(line);
  // [00:10.00]Hello <00:10.50> world is cut into "Hello " and " world"; dropping the second
  // piece's blank joins them as "Hello world".
  const auto append = [&](QStringView piece) {
    // A tag between two blanks leaves one of them.
    if (words.endsWith(u' ') && piece.startsWith(u' ')) piece = piece.sliced(1);
    words += piece;
  };
  // In a line without a leading tag, text in angle brackets is not timing and stays among the
  // words.
  if (leadingTagsLength(line) > 0) {
    for (const TimeTag& tag : wordTags(line)) {
      append(line.sliced(from, tag.at - from));
      from = tag.at + tag.length;
    }
  }
  append(line.sliced(from));
  qsizetype start = 0;
  qsizetype end = words.size();
  while (start < end && words[start] == u' ') ++start;
  while (end > start && words[end - 1] == u' ') --end;
  return words.sliced(start, end - start);
}

QString timeTagText(qint64 ms) {
  // Cut, not rounded: a line stamped now is lit now.
  const qint64 hundredths = std::max<qint64>(ms, 0) / 10;
  const qint64 minutes = hundredths / 6000;
  const qint64 seconds = hundredths / 100 % 60;
  return QStringLiteral("[%1:%2.%3]")
      .arg(minutes, 2, 10, QChar(u'0'))
      .arg(seconds, 2, 10, QChar(u'0'))
      .arg(hundredths % 100, 2, 10, QChar(u'0'));
}

TimedLines::TimedLines(const QStringList& lines) {
  // The offset needs a pass of its own before the tags are read, because heardAt() uses it below
  // and the offset line may stand anywhere in the text. The first one found wins.
  for (qsizetype line = 0; line < lines.size(); ++line) {
    if (const std::optional<qint64> offset = offsetOfLine(lines[line])) {
      offset_ = *offset;
      offsetLine_ = static_cast<int>(line);
      break;
    }
  }
  for (qsizetype line = 0; line < lines.size(); ++line) {
    const QString& text = lines[line];
    const QList<TimeTag> tags = leadingTimeTags(text);
    for (const TimeTag& tag : tags) {
      // A line with several leading tags gets an entry for each, so a refrain written once is lit
      // every time it is sung.
      entries_.append({heardAt(tag.ms), static_cast<int>(line)});
      changes_.append(entries_.last().ms);
    }
    if (tags.isEmpty()) continue;
    const QList<TimeTag> words = wordTags(text);
    if (words.isEmpty()) continue;
    const qsizetype afterTags = tags.last().at + tags.last().length;
    // In [00:10.00]Oh <00:10.50>my <00:11.00>love the first word tag is at 13, so 13 characters
    // are sung from the start of the line; at 10,500 it is 26, where the next tag stands, and at
    // 11,000 all 40. With nothing but blanks before the first word tag the count starts at 0.
    WordLine timed{
        static_cast<int>(line),
        blank(QStringView(text).sliced(afterTags, words.first().at - afterTags)) ? 0 : words.first().at,
        {}};
    for (qsizetype i = 0; i < words.size(); ++i) {
      const qsizetype sungTo = i + 1 < words.size() ? words[i + 1].at : text.size();
      timed.words.append({heardAt(words[i].ms), sungTo});
      changes_.append(timed.words.last().ms);
    }
    wordLines_.append(std::move(timed));
  }
  // The order by time is what linesAt() bisects on. The sort must be stable so that lines under
  // one time stay in text order.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.ms < b.ms; });
  std::sort(changes_.begin(), changes_.end());
  changes_.erase(std::unique(changes_.begin(), changes_.end()), changes_.end());
}

// A tag of 5,000 under an offset of 500 is heard at 4,500, and one of 300 at 0. tagFor() is the
// reverse, apart from values cut off at 0.
qint64 TimedLines::heardAt(qint64 tagMs) const { return std::max<qint64>(tagMs - offset_, 0); }

qint64 TimedLines::tagFor(qint64 position) const { return std::max<qint64>(position + offset_, 0); }

QList<int> TimedLines::linesAt(qint64 position) const {
  const auto after = std::upper_bound(entries_.cbegin(), entries_.cend(), position,
                                      [](qint64 at, const Entry& entry) { return at < entry.ms; });
  if (after == entries_.cbegin()) return {};
  const qint64 time = std::prev(after)->ms;
  auto first = std::prev(after);
  while (first != entries_.cbegin() && std::prev(first)->ms == time) --first;
  QList<int> lines;
  for (auto entry = first; entry != after; ++entry) {
    // A line can stand twice under one time, when a tag is repeated or when the offset brings two
    // of its tags down to 0.
    if (!lines.contains(entry->line)) lines.append(entry->line);
  }
  std::sort(lines.begin(), lines.end());
  return lines;
}

int TimedLines::lineAt(qint64 position) const {
  const QList<int> lines = linesAt(position);
  return lines.isEmpty() ? -1 : lines.first();
}

// Bisects by line number, which works because the constructor appends the lines in text order. The
// pointer leads into wordLines_ and is not to be kept beyond this object.
const TimedLines::WordLine* TimedLines::wordLine(int line) const {
  const auto found = std::lower_bound(wordLines_.cbegin(), wordLines_.cend(), line,
                                      [](const WordLine& timed, int number) { return timed.line < number; });
  return found != wordLines_.cend() && found->line == line ? &*found : nullptr;
}

std::optional<qsizetype> TimedLines::sungLength(int line, qint64 position) const {
  const WordLine* timed = wordLine(line);
  if (timed == nullptr) return std::nullopt;
  qsizetype sung = timed->beforeFirst;
  for (const Word& word : timed->words) {
    // Words are taken in the order written, so one whose time is earlier than its neighbour's
    // waits for that neighbour and the sung part never has gaps.
    if (word.ms > position) break;
    sung = word.sungTo;
  }
  return sung;
}

std::optional<qint64> TimedLines::nextTimeAfter(qint64 position) const {
  // Strictly later than position: asked exactly at a tag, it gives the following one, so the
  // follower's timer does not wait for a change already shown.
  const auto after = std::upper_bound(changes_.cbegin(), changes_.cend(), position);
  if (after == changes_.cend()) return std::nullopt;
  return *after;
}

}  // namespace sonelka
