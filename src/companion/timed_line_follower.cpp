#include "companion/timed_line_follower.h"

#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <limits>

namespace sonelka {

namespace {

using platform::TransportMode;

bool isTimingKey(const QKeyEvent& key) {
  return (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier &&
         (key.key() == Qt::Key_T || key.key() == Qt::Key_G);
}

}  // namespace

TimedLineFollower::TimedLineFollower(QPlainTextEdit& box, platform::Transport& transport, QObject* parent)
    : QObject(parent), box_(box), transport_(transport) {
  monotonic_.start();
  clock_ = [this] { return monotonic_.elapsed(); };
  nextTag_.setSingleShot(true);
  nextTag_.setTimerType(Qt::PreciseTimer);
  connect(&nextTag_, &QTimer::timeout, this, &TimedLineFollower::timer_Timeout);
  connect(&transport_, &platform::Transport::stateChanged, this, &TimedLineFollower::transport_StateChanged);
  connect(&box_, &QPlainTextEdit::textChanged, this, &TimedLineFollower::box_TextChanged);
  for (QScrollBar* bar : {box_.verticalScrollBar(), box_.horizontalScrollBar()})
    connect(bar, &QScrollBar::actionTriggered, this, [this] { noteTouch(); });
  box_.installEventFilter(this);
  box_.viewport()->installEventFilter(this);
}

void TimedLineFollower::followOpenTrack() {
  track_ = transport_.fileName();
  bound_ = true;
  follow();
}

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
  nextTag_.stop();
  const TransportMode mode = transport_.mode();
  if (lines_.empty() || !trackIsOurs() || (mode != TransportMode::Playing && mode != TransportMode::Paused)) {
    light(-1);
    return;
  }
  const qint64 position = transport_.position();
  light(lines_.lineAt(position));
  if (mode != TransportMode::Playing) return;
  // The clock is read again when the timer fires: a timer early against the sound's
  // clock only sets itself again for the rest.
  if (const std::optional<qint64> next = lines_.nextTimeAfter(position)) {
    nextTag_.start(
        static_cast<int>(std::clamp<qint64>(*next - position, 1, std::numeric_limits<int>::max())));
  }
}

void TimedLineFollower::light(int line) {
  const bool moved = line != litLine_;
  litLine_ = line;
  QList<QTextEdit::ExtraSelection> extras;
  QString words;
  if (line >= 0) {
    const QTextBlock block = box_.document()->findBlockByNumber(line);
    QTextEdit::ExtraSelection lit;
    // Without a span a full-width selection lights the cursor's line to the box's right
    // edge; a span is lit only as far as its text goes.
    lit.cursor = QTextCursor(block);
    lit.format.setBackground(box_.palette().highlight());
    lit.format.setForeground(box_.palette().highlightedText());
    lit.format.setProperty(QTextFormat::FullWidthSelection, true);
    extras << lit;
    words = wordsOfLine(block.text());
  }
  const bool handsOff = !lastTouch_ || clock_() - *lastTouch_ >= kHandsOffMs;
  if (moved && line >= 0 && handsOff) centre(line);
  // Only a change is passed on: a text without timed lines keeps the box as it was.
  if (moved || !extras.isEmpty()) box_.setExtraSelections(extras);
  if (box_.accessibleDescription() != words) box_.setAccessibleDescription(words);
  if (moved) emit lineLit(line);
}

void TimedLineFollower::centre(int line) {
  // Lines are not wrapped, so the scroll bar counts blocks. The box scrolls by a blit and
  // draws the row that comes in.
  QScrollBar& bar = *box_.verticalScrollBar();
  const int rows = std::max(1, box_.viewport()->height() / std::max(1, box_.fontMetrics().lineSpacing()));
  bar.setValue(line - rows / 2);
}

bool TimedLineFollower::stampCaretLine() {
  const std::optional<Stamp> next = caretLineStamp();
  if (next) stamp(*next);
  return next.has_value();
}

std::optional<TimedLineFollower::Stamp> TimedLineFollower::caretLineStamp() const {
  const TransportMode mode = transport_.mode();
  if (!trackIsOurs() || (mode != TransportMode::Playing && mode != TransportMode::Paused))
    return std::nullopt;
  const QTextBlock block = box_.textCursor().block();
  const QList<TimeTag> tags = leadingTimeTags(block.text());
  return Stamp{block.position(), tags.isEmpty() ? 0 : tags.first().length,
               timeTagText(lines_.tagFor(transport_.position()))};
}

void TimedLineFollower::stamp(const Stamp& stamp) {
  QTextCursor edit(box_.document());
  edit.setPosition(stamp.from);
  edit.setPosition(stamp.from + static_cast<int>(stamp.length), QTextCursor::KeepAnchor);
  edit.insertText(stamp.tag);
  const QTextBlock block = edit.block();
  QTextCursor caret(box_.document());
  const QTextBlock next = block.next();
  caret.setPosition(next.isValid() ? next.position() : block.position() + block.length() - 1);
  box_.setTextCursor(caret);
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
    if ((type == QEvent::KeyPress && !isTimingKey(*static_cast<QKeyEvent*>(event))) ||
        type == QEvent::InputMethod)
      noteTouch();
  } else if (type == QEvent::MouseButtonPress || type == QEvent::Wheel) {
    noteTouch();
  }
  return QObject::eventFilter(watched, event);
}

}  // namespace sonelka
