#pragma once
// A label for a playing time ("12:34/56:07"), right-aligned and vertically centred, that
// changes once a second in its digits only. The glyph of each character is looked up
// once for the font and the text is drawn from them, with the pixels a QLabel draws
// (shaping the text anew each second was most of the label's cost). A new time of the
// same length repaints from the glyph before the first change on. Other texts (letters,
// a disabled label) are drawn as a QLabel draws them.
//
// setText() and text() hide QLabel's: the text lives here, not in the QLabel.

#include <QHash>
#include <QLabel>
#include <QRawFont>
#include <optional>

namespace sonelka::platform {

class TimeLabel : public QLabel {
 public:
  using QLabel::QLabel;

  void setText(const QString& text);
  QString text() const { return text_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  struct Glyph {
    quint32 index = 0;
    qreal advance = 0;
  };
  struct Placed {
    QList<quint32> indexes;
    QList<QPointF> positions;  // in the label, on the baseline
  };
  // nullopt when a character has no glyph of its own in the font, or the label must be
  // drawn as a QLabel draws it.
  std::optional<Placed> place(const QString& text);
  std::optional<Glyph> glyphOf(QChar character);

  QString text_;
  QRawFont rawFont_;
  QHash<char16_t, std::optional<Glyph>> glyphs_;
};

}  // namespace sonelka::platform
