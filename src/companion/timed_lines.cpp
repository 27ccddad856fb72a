/*
 * Parses lyric lines into time tags and finds the line that belongs to a playback position. A
 * strict scanner reads one tag at a time; leadingTimeTags chains it from a line's first character,
 * and TimedLines turns the results into a list sorted by heard time. The offset is settled before
 * the tags are converted, and both lookups then run a binary search over that list.
 */
#include "companion/timed_lines.h"

#include <algorithm>

namespace sonelka {

namespace {

constexpr qsizetype kMostMinuteDigits = 6;  // keeps every tag far inside qint64
constexpr qsizetype kMostOffsetDigits = 9;
constexpr qint64 kMsPerSecond = 1000;
constexpr qint64 kMsPerMinute = 60 * kMsPerSecond;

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

// A part that doesn't fit refuses the whole tag, so [1:02] and [01:02.5] are plain text.
// [01:02.50] gives length 10 and 60000 + 2000 + 500 = 62500 ms.
std::optional<TimeTag> timeTagAt(QStringView line, qsizetype at) {
  if (at >= line.size() || line[at] != u'[') return std::nullopt;
  qsizetype i = at + 1;
  qsizetype count = 0;
  // A seventh minute digit is left unread, so the colon check below refuses the tag.
  const qint64 minutes = readDigits(line, i, kMostMinuteDigits, count);
  if (count < 2) return std::nullopt;
  i += count;
  if (i >= line.size() || line[i] != u':') return std::nullopt;
  ++i;
  const qint64 seconds = readDigits(line, i, 2, count);
  if (count != 2 || seconds > 59) return std::nullopt;
  i += count;
  qint64 fraction = 0;
  if (i < line.size() && line[i] == u'.') {
    ++i;
    fraction = readDigits(line, i, 3, count);
    if (count == 2)
      fraction *= 10;
    else if (count != 3)
      return std::nullopt;
    i += count;
  }
  if (i >= line.size() || line[i] != u']') return std::nullopt;
  return TimeTag{i + 1 - at, minutes * kMsPerMinute + seconds * kMsPerSecond + fraction};
}

}  // namespace

QList<TimeTag> leadingTimeTags(QStringView line) {
  QList<TimeTag> tags;
  qsizetype at = 0;
  while (const std::optional<TimeTag> tag = timeTagAt(line, at)) {
    tags.append(*tag);
    // The next tag must touch this one: a blank between two tags ends the run.
    at += tag->length;
  }
  return tags;
}

std::optional<qint64> offsetOfLine(QStringView line) {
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
  return sign * value;
}

QString wordsOfLine(QStringView line) {
  qsizetype at = 0;
  for (const TimeTag& tag : leadingTimeTags(line)) at += tag.length;
  qsizetype end = line.size();
  while (at < end && line[at] == u' ') ++at;
  while (end > at && line[end - 1] == u' ') --end;
  return line.sliced(at, end - at).toString();
}

QString timeTagText(qint64 ms) {
  // Cut, not rounded: a line stamped now is lit now.
  const qint64 hundredths = std::max<qint64>(ms, 0) / 10;
  // 83456 ms is 8345 hundredths: 1 minute, 83 % 60 = 23 seconds and 45 left, written [01:23.45].
  const qint64 minutes = hundredths / 6000;
  const qint64 seconds = hundredths / 100 % 60;
  return QStringLiteral("[%1:%2.%3]")
      .arg(minutes, 2, 10, QChar(u'0'))
      .arg(seconds, 2, 10, QChar(u'0'))
      .arg(hundredths % 100, 2, 10, QChar(u'0'));
}

TimedLines::TimedLines(const QStringList& lines) {
  // heardAt reads offset_, so the offset is looked for before a tag is converted; its line may
  // stand below the tags it moves.
  for (const QString& line : lines) {
    if (const std::optional<qint64> offset = offsetOfLine(line)) {
      offset_ = *offset;
      break;
    }
  }
  for (qsizetype line = 0; line < lines.size(); ++line) {
    for (const TimeTag& tag : leadingTimeTags(lines[line]))
      entries_.append({heardAt(tag.ms), static_cast<int>(line)});
  }
  // Stable, since entries went in by line number and lineAt relies on the later line coming last
  // among equal times.
  std::stable_sort(entries_.begin(), entries_.end(),
                   [](const Entry& a, const Entry& b) { return a.ms < b.ms; });
}

qint64 TimedLines::heardAt(qint64 tagMs) const { return std::max<qint64>(tagMs - offset_, 0); }

// Undoes heardAt as long as neither result is cut at 0: with offset 500, position 1000 gives tag
// 1500, heard again at 1000.
qint64 TimedLines::tagFor(qint64 position) const { return std::max<qint64>(position + offset_, 0); }

int TimedLines::lineAt(qint64 position) const {
  const auto after = std::upper_bound(entries_.cbegin(), entries_.cend(), position,
                                      [](qint64 at, const Entry& entry) { return at < entry.ms; });
  // With tags heard at 1000 and 5000, position 4999 still gives the first one's line and 5000 the
  // second's.
  return after == entries_.cbegin() ? -1 : std::prev(after)->line;
}

std::optional<qint64> TimedLines::nextTimeAfter(qint64 position) const {
  const auto after = std::upper_bound(entries_.cbegin(), entries_.cend(), position,
                                      [](qint64 at, const Entry& entry) { return at < entry.ms; });
  if (after == entries_.cend()) return std::nullopt;
  return after->ms;
}

}  // namespace sonelka
