/*
 * Keeps the lit rows of a text box in step with a transport. Each text change parses the box into
 * a TimedLines, and follow() then asks it which lines belong to the position heard, passes them to
 * light() and arms a single-shot timer for the next change. Transport state changes, text changes,
 * the timer and followOpenTrack() all end in follow(), which works everything out afresh, so a
 * late or repeated call does no harm. Nothing is lit until followOpenTrack() has tied the text to
 * the open file. Timing edits are first worked out as a TimingEdit and then applied to the
 * document, whose change signal brings the parsed times up to date.
 */
#include "companion/timed_line_follower.h"

#include <QKeyEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <limits>

#include "platform/toolkit/lit_text_edit.h"

namespace sonelka {

namespace {

using platform::TransportMode;

// Up to what an [offset:] line is read with (nine digits).
constexpr qint64 kMostOffset = 999'999'999;

// Tells the timing shortcuts from typing, so that stamping or nudging does not count as a touch
// and hold back centring. The keypad flag is masked out because some platforms set it on arrow
// keys, which would make the exact comparison of modifiers fail.
bool isTimingKey(const QKeyEvent& key) {
  const Qt::KeyboardModifiers modifiers = key.modifiers() & ~Qt::KeypadModifier;
  return (modifiers == Qt::ControlModifier && (key.key() == Qt::Key_T || key.key() == Qt::Key_G)) ||
         (modifiers == (Qt::ControlModifier | Qt::ShiftModifier) &&
          (key.key() == Qt::Key_Left || key.key() == Qt::Key_Right));
}

}  // namespace

TimedLineFollower::TimedLineFollower(platform::LitTextEdit& box, platform::Transport& transport,
                                     QObject* parent)
    : QObject(parent), box_(box), transport_(transport) {
  monotonic_.start();
  clock_ = [this] { return monotonic_.elapsed(); };
  // Single shot, because the wait differs from tag to tag; follow() arms it anew each time.
  // Precise, because Qt's default coarse timer may be off by about 5 % of the interval, which
  // shows on a long gap between lines.
  nextTag_.setSingleShot(true);
  nextTag_.setTimerType(Qt::PreciseTimer);
  connect(&nextTag_, &QTimer::timeout, this, &TimedLineFollower::timer_Timeout);
  connect(&transport_, &platform::Transport::stateChanged, this, &TimedLineFollower::transport_StateChanged);
  connect(&box_, &QPlainTextEdit::textChanged, this, &TimedLineFollower::box_TextChanged);
  // actionTriggered comes from the user's handling of a bar and not from setValue(), so the
  // scrolling done by centre() is not taken for a touch.
  for (QScrollBar* bar : {box_.verticalScrollBar(), box_.horizontalScrollBar()})
    connect(bar, &QScrollBar::actionTriggered, this, [this] { noteTouch(); });
  // Both are watched because keys and input method events go to the box itself, while clicks and
  // wheel turns over the text go to its viewport.
  box_.installEventFilter(this);
  box_.viewport()->installEventFilter(this);
}

void TimedLineFollower::followOpenTrack() {
  track_ = transport_.fileName();
  bound_ = true;
  follow();
}

// bound_ is tested as well as the name, since before the first followOpenTrack() track_ is empty
// and could equal an empty file name.
bool TimedLineFollower::trackIsOurs() const {
  return bound_ && transport_.mode() != TransportMode::NotOpen && transport_.fileName() == track_;
}

void TimedLineFollower::transport_StateChanged() { follow(); }

void TimedLineFollower::timer_Timeout() { follow(); }

void TimedLineFollower::box_TextChanged() {
  QStringList texts;
  for (QTextBlock block = box_.document()->begin(); block.isValid(); block = block.next())
    texts << block.text();
  lines_ = TimedLines(texts);
  // A followed line is measured and drawn as it scrolls in, as it is lit and as it is
  // left: its glyphs are shaped once and kept.
  if (!lines_.empty()) {
    for (QTextBlock block = box_.document()->begin(); block.isValid(); block = block.next())
      block.layout()->setCacheEnabled(true);
  }
  follow();
}

void TimedLineFollower::follow() {
  // Stopped before any return, so that a wait worked out for an earlier position, text or track
  // cannot outlive it.
  nextTag_.stop();
  const TransportMode mode = transport_.mode();
  if (lines_.empty() || !trackIsOurs() || (mode != TransportMode::Playing && mode != TransportMode::Paused)) {
    light({});
    return;
  }
  const qint64 position = transport_.position();
  Lit lit;
  lit.lines = lines_.linesAt(position);
  // Goes in step with lit.lines: light() pairs the two lists by index, so each line needs its
  // entry even when it has no word tags.
  for (const int line : lit.lines) lit.sung << lines_.sungLength(line, position).value_or(-1);
  light(lit);
  if (mode != TransportMode::Playing) return;
  // The clock is read again when the timer fires: a timer early against the sound's
  // clock only sets itself again for the rest.
  if (const std::optional<qint64> next = lines_.nextTimeAfter(position)) {
    // At least 1 ms, and at most what QTimer's int takes. With the next tag at 12,000 and the
    // position at 11,400 the timer runs 600 ms; if it fires when the position is 11,990, follow()
    // sets it again for 10 ms.
    nextTag_.start(
        static_cast<int>(std::clamp<qint64>(*next - position, 1, std::numeric_limits<int>::max())));
  }
}

void TimedLineFollower::light(const Lit& lit) {
  // Compared before lit_ is overwritten. A step from word to word within the same lines changes
  // only sung, and then the box is neither scrolled nor lineLit emitted.
  const bool moved = lit.lines != lit_.lines;
  lit_ = lit;
  QList<platform::LitTextEdit::LitRow> rows;
  QStringList words;
  for (qsizetype i = 0; i < lit.lines.size(); ++i) {
    rows << platform::LitTextEdit::LitRow{lit.lines[i], lit.sung[i]};
    words << wordsOfLine(box_.document()->findBlockByNumber(lit.lines[i]).text());
  }
  const bool handsOff = !lastTouch_ || clock_() - *lastTouch_ >= kHandsOffMs;
  if (moved && !lit.lines.isEmpty() && handsOff) centre(lit.lines);
  box_.setLitRows(rows);
  const QString description = words.join(u'\n');
  // Word tags bring light() here many times for one line; the comparison keeps the unchanged words
  // from being set, and announced to assistive tools, again.
  if (box_.accessibleDescription() != description) box_.setAccessibleDescription(description);
  if (moved) emit lineLit(litLine());
}

void TimedLineFollower::centre(const QList<int>& lines) {
  // Lines are not wrapped, so the scroll bar counts blocks. The box scrolls by a blit and
  // draws the row that comes in.
  QScrollBar& bar = *box_.verticalScrollBar();
  const int rows = std::max(1, box_.viewport()->height() / std::max(1, box_.fontMetrics().lineSpacing()));
  const int middle = lines.first() + (lines.last() - lines.first()) / 2;
  bar.setValue(middle - rows / 2);
}

bool TimedLineFollower::stampCaretLine(qint64 leadMs) {
  const std::optional<TimingEdit> next = caretLineStamp(leadMs);
  if (next) stamp(*next);
  return next.has_value();
}

std::optional<TimedLineFollower::TimingEdit> TimedLineFollower::caretLineStamp(qint64 leadMs) const {
  const TransportMode mode = transport_.mode();
  if (!trackIsOurs() || (mode != TransportMode::Playing && mode != TransportMode::Paused))
    return std::nullopt;
  const QTextBlock block = box_.textCursor().block();
  const QList<TimeTag> tags = leadingTimeTags(block.text());
  // A leading tag starts at the block's first character, so replacing from there over its length
  // leaves any further tags in place; length 0 inserts. With position 65,430, lead 200 and offset
  // 500, tagFor(65,230) is 65,730 and the text is [01:05.73], which is heard at 65,230 again.
  return TimingEdit{block.position(), tags.isEmpty() ? 0 : tags.first().length,
                    timeTagText(lines_.tagFor(transport_.position() - leadMs))};
}

void TimedLineFollower::replace(const TimingEdit& edit) {
  QTextCursor cursor(box_.document());
  cursor.setPosition(edit.from);
  cursor.setPosition(edit.from + static_cast<int>(edit.length), QTextCursor::KeepAnchor);
  cursor.insertText(edit.text);
}

void TimedLineFollower::stamp(const TimingEdit& edit) {
  replace(edit);
  // Looked up again after the edit, because the new tag may differ in length and shift the next
  // block. On the last line the caret goes to its end; a block's length counts its separator,
  // hence the 1 taken off.
  const QTextBlock block = box_.document()->findBlock(edit.from);
  QTextCursor caret(box_.document());
  const QTextBlock next = block.next();
  caret.setPosition(next.isValid() ? next.position() : block.position() + block.length() - 1);
  box_.setTextCursor(caret);
}

bool TimedLineFollower::nudgeTiming(qint64 earlierMs) {
  const std::optional<TimingEdit> next = timingNudge(earlierMs);
  if (next) nudge(*next);
  return next.has_value();
}

std::optional<TimedLineFollower::TimingEdit> TimedLineFollower::timingNudge(qint64 earlierMs) const {
  if (lines_.empty()) return std::nullopt;
  const qint64 offset = lines_.offset() + earlierMs;
  // An offset of ten digits would no longer be read back as an offset line, and the timing would
  // jump, so the edit is refused before it is made.
  if (offset > kMostOffset || offset < -kMostOffset) return std::nullopt;
  const int line = lines_.offsetLine();
  // Without an offset line offset() is 0, so a nudge of 100 inserts [offset:+100] and a line end
  // at the very top; with a line saying +500, only its tag is replaced, by [offset:+600].
  if (line < 0) return TimingEdit{0, 0, offsetLineText(offset) + u'\n'};
  const QTextBlock block = box_.document()->findBlockByNumber(line);
  return TimingEdit{block.position(), offsetTagLength(block.text()), offsetLineText(offset)};
}

std::optional<qint64> TimedLineFollower::caretLineTime() const {
  if (!trackIsOurs()) return std::nullopt;
  const QList<TimeTag> tags = leadingTimeTags(box_.textCursor().block().text());
  if (tags.isEmpty()) return std::nullopt;
  return lines_.heardAt(tags.first().ms);
}

bool TimedLineFollower::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (watched == &box_) {
    // Text composed in an input method arrives as InputMethod events and not as key presses, so
    // both count as typing. The filter merely notes the time and lets the event go on to its
    // target.
    if ((type == QEvent::KeyPress && !isTimingKey(*static_cast<QKeyEvent*>(event))) ||
        type == QEvent::InputMethod)
      noteTouch();
  } else if (type == QEvent::MouseButtonPress || type == QEvent::Wheel) {
    noteTouch();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace sonelka
