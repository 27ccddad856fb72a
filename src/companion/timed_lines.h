#pragma once
// The times of a timed companion text (the common lyric format): a line that starts with
// one or more tags [mm:ss], [mm:ss.xx], [mm:ss.xxx] or [mm:ss:xx] is sung at each of
// those times, and an [offset:+n] line moves every tag n ms earlier. Inside a timed line,
// word tags <mm:ss.xx> (the same forms in angle brackets) mark when each word starts.
// Any other line, ID tags such as [ar:...] included, has no time. The text itself is
// never changed here.

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>

namespace sonelka {

struct TimeTag {
  qsizetype at = 0;      // where it starts in the line
  qsizetype length = 0;  // characters, brackets included
  qint64 ms = 0;         // as written, before the offset
};

// The time tags the line starts with, one after the other from its first character.
// Seconds run to 59, minutes have two digits or more, a fraction two or three.
QList<TimeTag> leadingTimeTags(QStringView line);

// The word tags of a timed line, after its leading tags, in the order written.
QList<TimeTag> wordTags(QStringView line);

// n of an [offset:n] line (n may carry a sign), else nullopt.
std::optional<qint64> offsetOfLine(QStringView line);
// Characters of the [offset:n] line's tag (the rest of the line is not part of it).
qsizetype offsetTagLength(QStringView line);
// The offset line that says n, in the form it is kept: [offset:+n], [offset:-n], [offset:0].
QString offsetLineText(qint64 offset);

// The line's words: the line less its time tags and the blanks around the rest; where a
// word tag stood between two blanks, one is kept.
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
  // The number of the first [offset:] line, -1 without one.
  int offsetLine() const { return offsetLine_; }
  // When the tag is heard: the tag less the offset, never before the start.
  qint64 heardAt(qint64 tagMs) const;
  // The tag that is heard at position: position plus the offset.
  qint64 tagFor(qint64 position) const;

  // The lines of the last tag time at or before position, in text order (a line and
  // its translation under one time are sung together); none before the first tag.
  QList<int> linesAt(qint64 position) const;
  // The first of linesAt, -1 for none.
  int lineAt(qint64 position) const;
  // How many characters of a line with word tags are sung at position: up to the next
  // word tag after it, or the whole line after its last. nullopt for a line without word
  // tags.
  std::optional<qsizetype> sungLength(int line, qint64 position) const;
  // The first line or word tag heard after position, when what is lit may change next.
  std::optional<qint64> nextTimeAfter(qint64 position) const;

 private:
  struct Entry {
    qint64 ms;  // heard at
    int line;
  };
  struct Word {
    qint64 ms;         // heard at
    qsizetype sungTo;  // characters sung once it is heard
  };
  struct WordLine {
    int line;
    qsizetype beforeFirst;  // characters sung before the first word tag
    QList<Word> words;
  };
  const WordLine* wordLine(int line) const;

  QList<Entry> entries_;       // by time, lines in text order within one time
  QList<qint64> changes_;      // every line and word tag's time, sorted, once each
  QList<WordLine> wordLines_;  // by line number
  qint64 offset_ = 0;
  int offsetLine_ = -1;
};

}  // namespace sonelka
