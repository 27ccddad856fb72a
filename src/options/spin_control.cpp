#include "options/spin_control.h"

#include <QStringView>
#include <optional>

#include "platform/files/numeric_text.h"
#include "platform/files/text_trim.h"
#include "platform/toolkit/dialogs.h"
#include "platform/toolkit/text_box.h"

namespace sonelka {

namespace {

using platform::Fixed4;
using platform::TextBox;

constexpr int kCancel = 0;
constexpr int kDelete = TextBox::kBackspace;
constexpr int kZero = u'0';

// Characters that may stand before the first significant digit without adding to it.
bool isInsignificant(QChar c) { return c == u'-' || c == u',' || c == u'0'; }
bool isDigitKey(int key) { return key >= u'0' && key <= u'9'; }

int fromFullWidthDigit(int key) { return key >= 0xFF10 && key <= 0xFF19 ? key - 0xFF10 + u'0' : key; }

int length(const QString& text) { return static_cast<int>(text.size()); }

QString numberFormat(Fixed4 value) { return platform::formatGrouped(platform::roundHalfEven(value)); }

// The largest value the box can show: every four characters of a formatted number hold
// three digits and one separator.
Fixed4 largestValue(int maxLength) {
  const int digits = maxLength > 0 && maxLength < 18 ? (maxLength / 4) * 3 + maxLength % 4 : 14;
  long long largest = 1;
  for (int i = 0; i < digits; ++i) largest *= 10;
  return (largest - 1) * platform::kFixed4One;
}

// 1-based position of the first character from `from` on that is not in `skipped`, or
// 0 when there is none.
int firstPositionNotIn(const QString& text, int from, QStringView skipped) {
  for (int position = std::max(from, 1); position <= length(text); ++position) {
    if (!skipped.contains(text[position - 1])) return position;
  }
  return 0;
}

// Selects the whole number, after its minus sign when it has one.
void selectWholeNumber(TextBox& box, const QString& text) {
  if (text.startsWith(u'-')) {
    box.setSel(1, length(text) - 1);
  } else {
    box.setSel(0, length(text));
  }
}

// Makes a digit typed after leading zeros replace them.
void SelectLeadingZeros(TextBox& box) {
  const int start = box.SelStart();
  if (start == 0) return;
  const QString text = box.text();
  for (int position = start; position >= 1; --position) {
    if (!isInsignificant(text[position - 1])) return;
  }
  const int end = start + box.SelLength();
  if (text.startsWith(u'-')) {
    box.setSel(1, end - 1);
  } else {
    box.setSel(0, end);
  }
}

// Keeps a number from gaining leading zeros and turns a number that would become empty
// or all zeros into "0". `skippedAfterSign` are the characters passed over after a
// leading minus sign.
int handleLeadingZeroKey(TextBox& box, int passResult, QStringView skippedAfterSign) {
  const QString text = box.text();
  QStringView digits(text);
  if (digits.startsWith(u'-')) digits = digits.sliced(1);
  while (digits.startsWith(u',')) digits = digits.sliced(1);
  if (platform::parseNumber(digits.toString()) == Fixed4{0}) {
    selectWholeNumber(box, text);
    return kZero;
  }

  const bool negative = text.startsWith(u'-');
  const int selLength = box.SelLength();
  switch (box.SelStart()) {
    case 0: {
      if (text.isEmpty()) {
        box.setSel(0, 0);
        return kZero;
      }
      const int first = firstPositionNotIn(text, selLength + 1, u"-,0");
      if (first == 0) {
        selectWholeNumber(box, text);
        return kZero;
      }
      if (first > selLength + 1) box.setSel(negative ? 1 : 0, negative ? first - 2 : first - 1);
      return box.SelLength() != 0 ? kDelete : kCancel;
    }
    case 1: {
      if (!negative) return passResult;
      if (text == u"-") {
        box.setSel(1, 0);
        return kZero;
      }
      const int first = firstPositionNotIn(text, selLength + 2, skippedAfterSign);
      if (first == 0) {
        box.setSel(1, length(text) - 1);
        return kZero;
      }
      if (first > selLength + 2) box.setSel(1, first - 2);
      return box.SelLength() != 0 ? kDelete : kCancel;
    }
    default:
      return passResult;
  }
}

int HandleZeroKey(TextBox& box, int key) { return handleLeadingZeroKey(box, key, u",0-"); }
int HandleBackspaceKey(TextBox& box, int key) { return handleLeadingZeroKey(box, key, u",0"); }

// The text the key would produce in place of the selection.
QString PreviewKeyText(const TextBox& box, int key) {
  if (box.MaxLength() <= 0) return {};
  const QString text = box.text();
  return text.left(box.SelStart()) + QChar(key) + text.mid(box.SelStart() + box.SelLength());
}

bool tooLong(const TextBox& box, int key) {
  const QString preview = PreviewKeyText(box, key);
  if (const std::optional<Fixed4> value = platform::parseNumber(preview)) {
    return length(numberFormat(*value)) > box.MaxLength();
  }
  return length(box.text()) - box.SelLength() >= box.MaxLength();
}

void spin(TextBox& box, Fixed4 step, bool canStep(Fixed4 value, Fixed4 largest)) {
  box.setText(platform::trimSpaces(box.text()).toString());
  if (box.text().isEmpty()) {
    box.setText(QStringLiteral("0"));
  } else if (const std::optional<Fixed4> value = platform::parseNumber(box.text())) {
    if (canStep(*value, largestValue(box.MaxLength()))) box.setText(numberFormat(*value + step));
  }
  box.setCursorPosition(length(box.text()));
  box.setFocus();
}

}  // namespace

void SPIN_CONTROL::SpinUp(TextBox& box, int step) {
  spin(box, step * platform::kFixed4One, [](Fixed4 value, Fixed4 largest) { return value < largest; });
}

void SPIN_CONTROL::SpinDown(TextBox& box, int step) {
  spin(box, -step * platform::kFixed4One, [](Fixed4 value, Fixed4) { return value > 0; });
}

int SPIN_CONTROL::FilterNumericKey(TextBox& box, int key) {
  key = fromFullWidthDigit(key);
  if (key == TextBox::kEnter) return kCancel;
  if (!isDigitKey(key) && key != TextBox::kBackspace) {
    dialogs_.beep();
    return kCancel;
  }
  SelectLeadingZeros(box);
  int result = key;
  if (key == kZero) result = HandleZeroKey(box, key);
  if (key == TextBox::kBackspace) result = HandleBackspaceKey(box, key);
  if (box.MaxLength() > 0 && key != TextBox::kBackspace && tooLong(box, key)) {
    dialogs_.beep();
    return kCancel;
  }
  return result;
}

void SPIN_CONTROL::NormalizeNumericText(TextBox& box) {
  const QString text = platform::trimSpaces(box.text()).toString();
  if (const std::optional<Fixed4> value = platform::parseNumber(text)) {
    if (!text.contains(u'.')) box.setText(numberFormat(*value));
  } else if (text == u"-") {
    box.setText(QString());
  }
}

}  // namespace sonelka
