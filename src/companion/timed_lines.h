#pragma once
// The times of a timed companion text (the common lyric format): a line that starts with
// one or more tags [mm:ss], [mm:ss.xx] or [mm:ss.xxx] is sung at each of those times,
// and an [offset:+n] line moves every tag n ms earlier. Any other line, ID tags such as
// [ar:...] included, has no time. The text itself is never changed here.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace sonelka {

struct TimeTag {
  qsizetype length = 0;  // characters, brackets included
  qint64 ms = 0;         // as written, before the offset
};

// The time tags the line starts with, one after the other from its first character.
// Seconds run to 59, minutes have two digits or more, a fraction two or three.
QList<TimeTag> leadingTimeTags(QStringView line);

// n of an [offset:n] line (n may carry a sign), else nullopt.
std::optional<qint64> offsetOfLine(QStringView line);

// The line's words: the line less its leading time tags and the blanks around the rest.
QString wordsOfLine(QStringView line);

// The tag a stamp writes: [mm:ss.xx], the hundredths cut; minutes grow past 99.
QString timeTagText(qint64 ms);

class TimedLines {
 public:
  TimedLines() = default;
  explicit TimedLines(const QStringList& lines);

  bool empty() const { return entries_.isEmpty(); }
  // The first [offset:] line's n, 0 without one.
  qint64 offset() const { return offset_; }
  // When the tag is heard: the tag less the offset, never before the start.
  qint64 heardAt(qint64 tagMs) const;
  // The tag that is heard at position: position plus the offset.
  qint64 tagFor(qint64 position) const;

  // The line whose tag is the last at or before position (of two at one time the later
  // line); -1 before the first tag.
  int lineAt(qint64 position) const;
  // The first tag's time after position, when lineAt may change next.
  std::optional<qint64> nextTimeAfter(qint64 position) const;

 private:
  struct Entry {
    qint64 ms;  // heard at
    int line;
  };
  QList<Entry> entries_;  // by time, lines in text order within one time
  qint64 offset_ = 0;
};

}  // namespace sonelka
