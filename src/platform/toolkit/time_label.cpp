/*
 * Draws a time text from cached glyphs and repaints only the part that changed. place() turns a
 * text into glyph indexes and baseline positions, using glyphOf() for the cache; setText()
 * compares the old and new placings to choose the area to update, and paintEvent() places the text
 * again to draw it. Where place() gives nullopt, the whole label is updated and drawn through the
 * style. rawFont_ and glyphs_ belong together and are dropped together when the font changes.
 */
#include "platform/toolkit/time_label.h"

#include <QEvent>
#include <QGlyphRun>
#include <QPaintEvent>
#include <QPainter>
#include <QStyle>
#include <cmath>

namespace sonelka::platform {

namespace {

bool isTimeCharacter(QChar character) {
  return (character >= u'0' && character <= u'9') || character == u':' || character == u'/';
}

}  // namespace

std::optional<TimeLabel::Glyph> TimeLabel::glyphOf(QChar character) {
  const auto known = glyphs_.constFind(character.unicode());
  if (known != glyphs_.constEnd()) return *known;
  std::optional<Glyph> glyph;
  const QList<quint32> indexes = rawFont_.glyphIndexesForString(QString(character));
  // Index 0 is the font's missing-glyph box. The nullopt it leads to is cached as well, so the
  // font is not asked again for that character.
  if (indexes.size() == 1 && indexes.front() != 0) {
    const QList<QPointF> advances = rawFont_.advancesForGlyphIndexes(indexes);
    glyph = Glyph{indexes.front(), advances.front().x()};
  }
  glyphs_.insert(character.unicode(), glyph);
  return glyph;
}

std::optional<TimeLabel::Placed> TimeLabel::place(const QString& text) {
  if (text.isEmpty() || !isEnabled()) return std::nullopt;
  // Loaded on first use and again after changeEvent() has reset it.
  if (!rawFont_.isValid()) rawFont_ = QRawFont::fromFont(font());
  if (!rawFont_.isValid()) return std::nullopt;
  Placed placed;
  qreal x = 0;
  for (const QChar character : text) {
    if (!isTimeCharacter(character)) return std::nullopt;
    const std::optional<Glyph> glyph = glyphOf(character);
    if (!glyph) return std::nullopt;
    placed.indexes << glyph->index;
    placed.positions << QPointF(x, 0);
    x += glyph->advance;
  }
  // Positions start at x = 0 and move once the full width is known. A text 32 wide in a box 100
  // wide starts at 68; with height 20, ascent 12 and descent 4 the baseline lies at (20 - 16) / 2
  // + 12 = 14.
  const QRect box = contentsRect();
  // Where QPainter::drawText puts a line in a box, right-aligned and vertically centred.
  const QPointF origin(
      box.x() + box.width() - x,
      box.y() + (box.height() - (rawFont_.ascent() + rawFont_.descent())) / 2 + rawFont_.ascent());
  for (QPointF& position : placed.positions) position += origin;
  return placed;
}

void TimeLabel::setText(const QString& text) {
  if (text == text_) return;
  const std::optional<Placed> before = place(text_);
  const std::optional<Placed> after = place(text);
  const QString old = text_;
  text_ = text;
  if (!before || !after || old.size() != text.size()) {
    update();
    return;
  }
  // From the glyph before the first change on: a glyph may reach left of its place.
  qsizetype first = 0;
  while (old[first] == text[first]) ++first;
  const qsizetype from = std::max<qsizetype>(first - 1, 0);
  const qreal left = std::min(before->positions[from].x(), after->positions[from].x());
  update(QRect(static_cast<int>(std::floor(left)), 0, width(), height()));
}

void TimeLabel::changeEvent(QEvent* event) {
  if (event->type() == QEvent::FontChange) {
    rawFont_ = QRawFont();
    glyphs_.clear();
  }
  QLabel::changeEvent(event);
}

void TimeLabel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const std::optional<Placed> placed = place(text_);
  if (!placed) {
    style()->drawItemText(&painter, contentsRect(), QStyle::visualAlignment(layoutDirection(), alignment()),
                          palette(), isEnabled(), text_, foregroundRole());
    return;
  }
  QGlyphRun run;
  run.setRawFont(rawFont_);
  run.setGlyphIndexes(placed->indexes);
  run.setPositions(placed->positions);
  painter.setPen(QPen(palette().brush(foregroundRole()), painter.pen().widthF()));
  // The positions are already in label coordinates, hence the zero offset.
  painter.drawGlyphRun(QPointF(0, 0), run);
}

}  // namespace sonelka::platform
