/*
 * Paints a plain-text box whose chosen blocks are lit, and keeps each change of lighting to a
 * small repaint. setLitRows compares the new list with the one held, collects the viewport areas
 * that differ and passes them to update(); the paint that follows reads the stored list and draws
 * the blocks that region touches. For each of these, paintBlock lays down the light first, then
 * the text with its selections, then the caret. With no lit rows the base class paints everything.
 */
#include "platform/toolkit/lit_text_edit.h"

#include <QAbstractTextDocumentLayout>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>
#include <cmath>

namespace sonelka::platform {

namespace {

// The pointer leads into rows itself, so it holds only while that list is unchanged. If a block is
// listed twice, the first entry wins.
const LitTextEdit::LitRow* litRowOf(const QList<LitTextEdit::LitRow>& rows, int block) {
  const auto found =
      std::find_if(rows.cbegin(), rows.cend(), [block](const auto& row) { return row.block == block; });
  return found == rows.cend() ? nullptr : &*found;
}

}  // namespace

// Each channel moves a third of the way in integer arithmetic: from a base of 255 to a highlight
// of 0 gives 255 + (-255) / 3 = 170.
QColor LitTextEdit::lightColour() const {
  const QColor strong = palette().highlight().color();
  const QColor base = palette().base().color();
  const auto mix = [](int from, int to) { return from + (to - from) / 3; };
  return QColor(mix(base.red(), strong.red()), mix(base.green(), strong.green()),
                mix(base.blue(), strong.blue()));
}

// An unknown or hidden block gives a null rectangle, which adds nothing to an update region.
// Fractional edges are rounded outwards so that partly covered pixels are repainted too.
QRect LitTextEdit::rowRect(int block) const {
  const QTextBlock found = document()->findBlockByNumber(block);
  if (!found.isValid() || !found.isVisible()) return {};
  const QRectF row = blockBoundingGeometry(found).translated(contentOffset());
  return QRectF(0, row.top(), viewport()->width(), row.height()).toAlignedRect();
}

QRect LitTextEdit::changedPart(const LitRow& before, const LitRow& after) const {
  const QTextBlock block = document()->findBlockByNumber(before.block);
  const QRect row = rowRect(before.block);
  // The narrow strip works only when both states have a strong prefix and the text sits on one
  // line; otherwise the whole row is returned. The null test comes before the layout is touched,
  // since an invalid block has none to ask.
  if (before.strong < 0 || after.strong < 0 || row.isNull() || block.layout()->lineCount() != 1) return row;
  // Only the strip between the two ends of the strong part changes.
  const QTextLine line = block.layout()->lineAt(0);
  const auto edge = [&](qsizetype strong) {
    // A block's length counts its separator, so ten characters give a length of 11 and a strong of
    // 50 is held to position 10, the end of the text.
    return line.cursorToX(static_cast<int>(std::min<qsizetype>(strong, block.length() - 1)));
  };
  const qreal left = contentOffset().x() + block.layout()->position().x();
  const qreal was = edge(before.strong);
  const qreal is = edge(after.strong);
  // The strong part may grow or shrink, and in right-to-left text its edge moves left as it grows,
  // so the two ends are put in order first.
  const qreal from = std::min(was, is);
  const qreal to = std::max(was, is);
  return QRectF(left + from, row.top(), to - from, row.height()).toAlignedRect();
}

void LitTextEdit::setLitRows(const QList<LitRow>& rows) {
  if (rows == lit_) return;
  QRegion changed;
  // Rows lit until now are either going dark or changing; the second loop adds only newly lit
  // ones, so a row in both lists is compared once.
  for (const LitRow& row : lit_) {
    const LitRow* now = litRowOf(rows, row.block);
    if (!now) {
      changed += rowRect(row.block);
    } else if (*now != row) {
      changed += changedPart(row, *now);
    }
  }
  for (const LitRow& row : rows) {
    if (!litRowOf(lit_, row.block)) changed += rowRect(row.block);
  }
  // Stored only after both loops, which still need the old rows.
  lit_ = rows;
  viewport()->update(changed);
}

void LitTextEdit::paintEvent(QPaintEvent* event) {
  if (lit_.isEmpty()) {
    QPlainTextEdit::paintEvent(event);
    return;
  }
  // As the box's own paint, but each row the region touches (not each row of its
  // bounding rectangle), and the lit rows' light under their text.
  QPainter painter(viewport());
  QPointF offset = contentOffset();
  const QRect shown = viewport()->rect();
  const qreal documentWidth = document()->documentLayout()->documentSize().width();
  // The box keeps its right margin clear of full-width light.
  const int right = static_cast<int>(offset.x() + std::max<qreal>(shown.width(), documentWidth) -
                                     document()->documentMargin() + cursorWidth());
  QRect bounds = event->rect();
  bounds.setRight(std::min(bounds.right(), right));
  painter.setBrushOrigin(offset);
  painter.setClipRect(bounds);
  const QRegion region = event->region();
  const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
  QTextBlock block = firstVisibleBlock();
  for (; block.isValid(); block = block.next()) {
    const QRectF row = blockBoundingRect(block).translated(offset);
    // When two distant rows change, the event's bounding rectangle also spans those between them;
    // testing the region leaves these out.
    if (block.isVisible() &&
        region.intersects(QRectF(0, row.top(), shown.width(), row.height()).toAlignedRect()))
      paintBlock(painter, block, offset, bounds, context, litRowOf(lit_, block.blockNumber()));
    // Skipped blocks must move the offset as well, or every later row would be drawn too high.
    offset.ry() += row.height();
    if (offset.y() > shown.height()) break;
  }
  // The loop's break leaves block valid, so this fill of the area below the text runs only when
  // the last block was passed.
  if (backgroundVisible() && !block.isValid() && offset.y() <= bounds.bottom() &&
      (centerOnScroll() || verticalScrollBar()->maximum() == verticalScrollBar()->minimum())) {
    painter.fillRect(QRect(QPoint(bounds.left(), static_cast<int>(offset.y())), bounds.bottomRight()),
                     palette().window());
  }
}

void LitTextEdit::paintBlock(QPainter& painter, const QTextBlock& block, QPointF offset, const QRect& bounds,
                             const QAbstractTextDocumentLayout::PaintContext& context, const LitRow* lit) {
  QTextLayout* layout = block.layout();
  const int start = block.position();
  const int length = block.length();
  QList<QTextLayout::FormatRange> selections;
  QPen pen(context.palette.text().color());
  if (lit) {
    const QPointF at = offset + layout->position();
    for (int i = 0; i < layout->lineCount(); ++i) {
      QRectF row = layout->lineAt(i).rect().translated(at);
      // QRect::right() is the last pixel inside, while a QRectF ends at its edge, hence the extra
      // 1. Rounding the bottom up leaves no partly covered pixel line under the row.
      row.setRight(bounds.right() + 1);
      row.setBottom(std::ceil(row.bottom()));
      painter.fillRect(row, lit->strong < 0 ? palette().highlight() : QBrush(lightColour()));
    }
    if (lit->strong < 0) {
      pen.setColor(palette().highlightedText().color());
    } else if (lit->strong > 0) {
      // This range goes in first, so the user's selection and the block caret, appended later, are
      // drawn over it. A strong of 0 adds no range and leaves the row just light.
      QTextLayout::FormatRange sung;
      sung.start = 0;
      sung.length = static_cast<int>(std::min<qsizetype>(lit->strong, length - 1));
      sung.format.setBackground(palette().highlight());
      sung.format.setForeground(palette().highlightedText());
      selections << sung;
    }
  }
  for (const QAbstractTextDocumentLayout::Selection& range : context.selections) {
    const int from = range.cursor.selectionStart() - start;
    const int to = range.cursor.selectionEnd() - start;
    // Positions are relative to the block and may reach beyond it: in a block at 100 of length 11,
    // a selection from 95 to 105 becomes -5 to 5 and is kept.
    if (from < length && to > 0 && to > from) {
      selections << QTextLayout::FormatRange{from, to - from, range.format};
    } else if (!range.cursor.hasSelection() && range.format.hasProperty(QTextFormat::FullWidthSelection) &&
               block.contains(range.cursor.position())) {
      const QTextLine line = layout->lineForTextPosition(range.cursor.position() - start);
      QTextLayout::FormatRange whole{line.textStart(), line.textLength(), range.format};
      if (whole.start + whole.length == length - 1) ++whole.length;  // the line break with it
      selections << whole;
    }
  }
  const bool editable = !isReadOnly();
  const bool caretHere = (editable || (textInteractionFlags() & Qt::TextSelectableByKeyboard)) &&
                         context.cursorPosition >= start && context.cursorPosition < start + length;
  // Overwriting shows the character under the caret inverted, and no caret at a line's end.
  const bool caretAsBlock = caretHere && overwriteMode() && context.cursorPosition != start + length - 1;
  if (caretAsBlock) {
    QTextLayout::FormatRange under{context.cursorPosition - start, 1, {}};
    under.format.setForeground(palette().base());
    under.format.setBackground(palette().text());
    selections << under;
  }
  painter.setPen(pen);
  layout->draw(&painter, offset, selections, bounds);
  // A caret position below -1 stands for a place within the preedit text and names no block, so
  // the block is recognised by having preedit text.
  const bool preeditHere = editable && context.cursorPosition < -1 && !layout->preeditAreaText().isEmpty();
  if ((caretHere && !caretAsBlock) || preeditHere) {
    // A position of -5 means 3 characters into the preedit: with the preedit area at 10, the caret
    // is drawn at 10 - (-5 + 2) = 13.
    const int caret = context.cursorPosition < -1
                          ? layout->preeditAreaPosition() - (context.cursorPosition + 2)
                          : context.cursorPosition - start;
    layout->drawCursor(&painter, offset, caret, cursorWidth());
  }
}

}  // namespace sonelka::platform
