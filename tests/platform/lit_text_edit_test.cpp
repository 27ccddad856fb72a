/*
 * Compares the rows lit by LitTextEdit, pixel by pixel, with a plain QPlainTextEdit that gets the
 * same look from extra selections. The first test puts both boxes into the same state, draws them
 * into images and looks for a difference, then puts the light out and compares again. The second
 * shows one box on screen, moves the light in steps and records which region the viewport
 * repaints. It then compares the window's pixels, built up from partial paints, with a fresh paint
 * of the whole viewport.
 */
#include "platform/toolkit/lit_text_edit.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QImage>
#include <QInputMethodEvent>
#include <QPaintEvent>
#include <QPixmap>
#include <QScreen>
#include <QScrollBar>
#include <QTextBlock>
#include <functional>

#include "support/pump.h"

using namespace Qt::StringLiterals;

namespace sonelka::platform {
namespace {

using sonelka::testing::pumpUntil;
using LitRow = LitTextEdit::LitRow;

// Row 2 reads "[00:02.00]歌詞の 2 行目 words". The time tag takes columns 0 to 9, so a strong part of
// 14 ends just before the row number and one of 18 just after 行目. The column numbers in the tests
// rest on this layout.
QString rowsOfText() {
  QStringList rows;
  for (int n = 0; n < 30; ++n) rows << u"[00:%1.00]歌詞の %2 行目 words"_s.arg(n, 2, 10, QChar(u'0')).arg(n);
  rows[6] += u" and a row longer than the box is wide, to scroll the box sideways"_s;
  return rows.join(u'\n');
}

// Without wrapping, a block is one line on screen, so block numbers can serve as positions of the
// vertical scroll bar. The box is too small for 30 rows or for the long row 6, which gives both
// scroll bars a range.
void arrange(QPlainTextEdit& box) {
  box.setLineWrapMode(QPlainTextEdit::NoWrap);
  box.setPlainText(rowsOfText());
  box.resize(300, 160);
}

// How the box lit its rows before it painted them itself: full-width extra selections.
QList<QTextEdit::ExtraSelection> asExtraSelections(const LitTextEdit& lit, const QList<LitRow>& rows) {
  // A negative strong lights the whole row in the highlight colour. Zero gives the light colour
  // alone, and a positive number puts that many leading columns in the highlight colour on top of
  // the light: {2, 14} is strong over columns 0 to 13 of row 2.
  QList<QTextEdit::ExtraSelection> extras;
  for (const LitRow& row : rows) {
    const QTextBlock block = lit.document()->findBlockByNumber(row.block);
    QTextEdit::ExtraSelection whole;
    whole.cursor = QTextCursor(block);
    whole.format.setProperty(QTextFormat::FullWidthSelection, true);
    whole.format.setBackground(row.strong < 0 ? lit.palette().highlight() : QBrush(lit.lightColour()));
    // A light row sets no foreground, so its text keeps its ordinary colour.
    if (row.strong < 0) whole.format.setForeground(lit.palette().highlightedText());
    extras << whole;
    // The strong part is added after its row's selection, so it is drawn over the light one and
    // not hidden under it.
    if (row.strong > 0) {
      QTextEdit::ExtraSelection part;
      part.cursor = QTextCursor(block);
      part.cursor.setPosition(block.position() + static_cast<int>(row.strong), QTextCursor::KeepAnchor);
      part.format.setBackground(lit.palette().highlight());
      part.format.setForeground(lit.palette().highlightedText());
      extras << part;
    }
  }
  return extras;
}

QImage drawn(QWidget& box, qreal ratio) {
  // The pixmap is sized in device pixels, and the ratio set on it lets the box draw in its own
  // coordinates. At 1.5 a box of 300 by 160 fills 450 by 240 pixels.
  QPixmap picture(box.size() * ratio);
  picture.setDevicePixelRatio(ratio);
  box.render(&picture);
  return picture.toImage().convertToFormat(QImage::Format_RGB32);
}

// Where two pictures of one size differ, for the failure's message.
QString firstDifference(const QImage& a, const QImage& b) {
  // Sizes come first, because pixel() must not be asked for a point outside the second picture.
  if (a.size() != b.size()) return u"sizes differ"_s;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y))
        return u"at %1,%2: %3 against %4"_s.arg(x).arg(y).arg(a.pixelColor(x, y).name(),
                                                              b.pixelColor(x, y).name());
    }
  }
  return {};
}
// The rectangle around every pixel where two pictures of one size differ.
QRect differences(const QImage& a, const QImage& b) {
  // Starts as a null rectangle and stays null when the pictures agree, which the caller tests for.
  // Uniting a null rectangle with a pixel gives just that pixel.
  QRect around;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      if (a.pixel(x, y) != b.pixel(x, y)) around |= QRect(x, y, 1, 1);
    }
  }
  return around;
}

TEST(LitTextEdit, LooksAsTheFullWidthSelectionsDid) {
  // The boxes in this test are never shown and so get no focus from the window system; the event
  // is sent by hand so that the caret is drawn.
  const auto focus = [](QPlainTextEdit& box) {
    QFocusEvent in(QEvent::FocusIn, Qt::OtherFocusReason);
    QApplication::sendEvent(&box, &in);
  };
  const auto caretAt = [](QPlainTextEdit& box, int block, int column) {
    QTextCursor cursor(box.document()->findBlockByNumber(block));
    cursor.setPosition(cursor.position() + column);
    box.setTextCursor(cursor);
  };
  const struct {
    const char* name;
    QList<LitRow> rows;
    // Run on both boxes, so that scrolling, caret and selection are the same in each. It may be
    // empty, and calling an empty std::function throws, hence the check before the call.
    std::function<void(QPlainTextEdit&)> arrange;
    qreal ratio = 1;
    bool preedit = false;
  } cases[] = {
      {"a strong row", {{2, -1}}, nullptr},
      {"a light row strong as far as it is sung", {{2, 14}}, nullptr},
      {"a light row nothing of which is sung", {{2, 0}}, nullptr},
      {"the first and the last row shown", {{0, -1}, {5, 9}}, nullptr},
      {"scrolled down",
       {{8, -1}, {9, 12}},
       [](QPlainTextEdit& box) { box.verticalScrollBar()->setValue(5); }},
      {"scrolled sideways along a long row",
       {{6, 40}, {5, -1}},
       [](QPlainTextEdit& box) {
         box.horizontalScrollBar()->setValue(box.horizontalScrollBar()->maximum());
       }},
      {"the user's selection across lit rows",
       {{2, -1}, {3, 14}},
       [](QPlainTextEdit& box) {
         // The selection runs from column 4 of row 1 to column 20 of row 3. It covers all of the
         // strong row 2 and, in row 3, crosses from the strong part into the light at column 14.
         QTextCursor cursor(box.document()->findBlockByNumber(1));
         cursor.setPosition(cursor.position() + 4);
         cursor.setPosition(box.document()->findBlockByNumber(3).position() + 20, QTextCursor::KeepAnchor);
         box.setTextCursor(cursor);
       }},
      {"the caret in a lit row",
       {{2, -1}},
       [&](QPlainTextEdit& box) {
         caretAt(box, 2, 5);
         focus(box);
       }},
      {"the caret overwriting in a light row",
       {{2, 14}},
       [&](QPlainTextEdit& box) {
         // Column 16 lies past the 14 strong columns, so the overwriting caret is drawn on the
         // light part.
         caretAt(box, 2, 16);
         box.setOverwriteMode(true);
         focus(box);
       }},
      {"an input method's preedit in a lit row",
       {{2, 14}},
       [&](QPlainTextEdit& box) {
         // Column 12 lies inside the strong part, so the composed text splits it. Preedit text is
         // shown in the row without being part of the document.
         caretAt(box, 2, 12);
         focus(box);
         QInputMethodEvent preedit(u"かな"_s, {{QInputMethodEvent::TextFormat, 0, 2, QTextCharFormat()}});
         QApplication::sendEvent(&box, &preedit);
       },
       1,
       true},
      {"twice the pixels", {{1, -1}, {2, 14}}, nullptr, 2},
      {"one and a half times the pixels", {{1, -1}, {3, 9}}, nullptr, 1.5},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(row.name);
    LitTextEdit lit;
    QPlainTextEdit stock;
    arrange(lit);
    arrange(stock);
    if (row.arrange) {
      row.arrange(lit);
      row.arrange(stock);
    }
    lit.setLitRows(row.rows);
    // The selections take their positions and colours from lit but are set on stock. That works
    // because arrange gave both boxes the same text, so the positions mean the same in each.
    stock.setExtraSelections(asExtraSelections(lit, row.rows));
    const QImage expected = drawn(stock, row.ratio);
    const QImage shown = drawn(lit, row.ratio);
    if (!row.preedit) {
      EXPECT_EQ(firstDifference(shown, expected), QString());
    } else {
      // The selections stopped a row's light at the end of its text while an input method
      // composed in it; the row now stays lit across the box.
      const QRect differ = differences(shown, expected);
      const QTextBlock block = lit.document()->findBlockByNumber(row.rows.first().block);
      QTextCursor end(block);
      end.movePosition(QTextCursor::EndOfBlock);
      // cursorRect counts from the viewport while the pictures show the whole box with its frame,
      // so the rectangle is moved by the viewport's offset.
      const QRect textEnd = lit.cursorRect(end).translated(lit.viewport()->mapTo(&lit, QPoint()));
      ASSERT_FALSE(differ.isNull());
      EXPECT_GT(differ.left(), textEnd.right());
      EXPECT_GE(differ.top(), textEnd.top() - 1);
      EXPECT_LE(differ.bottom(), textEnd.bottom() + 1);
      // The pictures may differ only to the right of the text and within its row, and there the
      // new drawing must be the plain light colour throughout.
      QImage light(differ.size(), QImage::Format_RGB32);
      light.fill(lit.lightColour());
      EXPECT_EQ(firstDifference(shown.copy(differ), light), QString());
    }
    lit.setLitRows({});
    stock.setExtraSelections({});
    EXPECT_EQ(firstDifference(drawn(lit, row.ratio), drawn(stock, row.ratio)), QString()) << "unlit again";
  }
}

// Counts the viewport's paints and keeps the region of the last one.
class PaintWatch : public QObject {
 public:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) {
      ++paints;
      region = static_cast<QPaintEvent*>(event)->region();
    }
    // False lets the event go on to the viewport; returning true would swallow it, and nothing
    // would be painted.
    return false;
  }
  int paints = 0;
  QRegion region;
};

TEST(LitTextEdit, AChangeRepaintsTheRowsItChangesAndTheWindowShowsThemAsAWholePaintDraws) {
  LitTextEdit box;
  arrange(box);
  PaintWatch watch;
  box.viewport()->installEventFilter(&watch);
  box.show();
  ASSERT_TRUE(pumpUntil([&] { return watch.paints > 0; }));
  // The row's full-width strip in viewport coordinates: one line spacing high, centred on the
  // caret's rectangle at the row's start.
  const auto rowOf = [&](int block) {
    const QRectF row = box.cursorRect(QTextCursor(box.document()->findBlockByNumber(block)));
    const int spacing = box.fontMetrics().lineSpacing();
    return QRect(0, row.center().toPoint().y() - spacing / 2, box.viewport()->width(), spacing);
  };
  // The steps build on each other, so their order matters. A step repaints the rows it lights and
  // those the step before left lit: going from rows 4 and 5 to row 5 alone repaints both, as row 4
  // goes dark and row 5 changes its look.
  const struct {
    const char* name;
    int scrollTo;  // the top row, as a follower keeps the lit row in view before lighting it
    QList<LitRow> rows;
    QList<int> repainted;  // rows other than those a scroll brings in
    // A word sung: only the strip between these columns of the one row repaints.
    std::pair<int, int> strip = {-1, -1};
  } steps[] = {
      {"a row lit", 0, {{2, -1}}, {2}},
      {"the next row lit", 0, {{3, -1}}, {2, 3}},
      {"a row and its translation", 0, {{4, -1}, {5, -1}}, {3, 4, 5}},
      {"a word-tagged row, its first word sung", 0, {{5, 14}}, {4, 5}},
      {"its next word", 0, {{5, 18}}, {5}, {14, 18}},
      {"and back a word (a seek)", 0, {{5, 14}}, {5}, {14, 18}},
      {"scrolled a row and the next row lit", 1, {{6, -1}}, {5, 6}},
      {"scrolled two rows and a row further down", 3, {{7, 9}}, {6, 7}},
      {"the light put out", 3, {}, {7}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const int paints = watch.paints;
    // Must be worked out before the next line moves the bar, after which the two values would be
    // equal.
    const bool scrolls = box.verticalScrollBar()->value() != step.scrollTo;
    box.verticalScrollBar()->setValue(step.scrollTo);
    box.setLitRows(step.rows);
    ASSERT_TRUE(pumpUntil([&] { return watch.paints > paints; }));
    // Handles paints still queued after the first, so that the region and the window are settled
    // before they are checked.
    QApplication::processEvents();
    if (step.strip.first >= 0) {
      const QTextBlock block = box.document()->findBlockByNumber(step.repainted.first());
      const auto xOf = [&](int column) {
        QTextCursor cursor(block);
        cursor.setPosition(block.position() + column);
        return box.cursorRect(cursor).x();
      };
      const QRect row = rowOf(step.repainted.first());
      const QRect strip(xOf(step.strip.first), row.top(), xOf(step.strip.second) - xOf(step.strip.first),
                        row.height());
      // One pixel at either side is left out, and the bound below allows three extra, so rounding
      // of glyph positions does not fail the test. Repainting the whole row still would.
      EXPECT_TRUE(watch.region.contains(strip.adjusted(1, 0, -1, 0)));
      EXPECT_TRUE(row.contains(watch.region.boundingRect()));
      EXPECT_LE(watch.region.boundingRect().width(), strip.width() + 3);
    } else if (!scrolls) {
      QRegion rows;
      for (const int block : step.repainted) rows += rowOf(block);
      // Equality works both ways: a changed row left unpainted fails, and so does a row painted
      // needlessly.
      EXPECT_EQ(watch.region, rows);
    } else {
      // A scroll also brings new rows into view, so the region may be larger than the listed rows
      // and is only checked to contain them.
      for (const int block : step.repainted) EXPECT_TRUE(watch.region.contains(rowOf(block))) << block;
    }
    // Takes the pixels standing in the window, the sum of the partial paints so far. The grab
    // below paints the viewport afresh, so a strip left stale by a step appears as a difference.
    const QImage shown = box.screen()
                             ->grabWindow(box.winId())
                             .toImage()
                             .convertToFormat(QImage::Format_RGB32)
                             .copy(QRect(box.viewport()->mapTo(&box, QPoint()), box.viewport()->size()));
    const QImage whole = box.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    EXPECT_EQ(firstDifference(shown, whole), QString());
  }
}

}  // namespace
}  // namespace sonelka::platform
