#pragma once
// A plain-text box that can light whole rows across its width: a row strong (the
// highlight with its text colour) or light (a third of the way from the base to the
// highlight) with its first characters strong. The box paints the light under the text
// itself, so a lit row's text is drawn once, and a change repaints only the rows it
// changes; the caret, the user's selection and an input method's preedit are drawn over
// it as on any row.

#include <QList>
#include <QPlainTextEdit>

namespace sonelka::platform {

class LitTextEdit : public QPlainTextEdit {
 public:
  struct LitRow {
    int block = 0;
    // Characters from the block's start lit strong, the rest of the row light; -1 for
    // the whole row strong.
    qsizetype strong = -1;
    bool operator==(const LitRow&) const = default;
  };

  using QPlainTextEdit::QPlainTextEdit;

  const QList<LitRow>& litRows() const { return lit_; }
  void setLitRows(const QList<LitRow>& rows);

  QColor lightColour() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  // Where the box shows the block, across the viewport's width, in whole pixels.
  QRect rowRect(int block) const;
  // What the box shows differently when the row lit as before is lit as after.
  QRect changedPart(const LitRow& before, const LitRow& after) const;
  void paintBlock(QPainter& painter, const QTextBlock& block, QPointF offset, const QRect& bounds,
                  const QAbstractTextDocumentLayout::PaintContext& context, const LitRow* lit);

  QList<LitRow> lit_;
};

}  // namespace sonelka::platform
