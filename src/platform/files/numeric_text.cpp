/*
 * Parses and prints decimal numbers held as Fixed4, a whole count of ten-thousandths, so that
 * "12.5" is 125000. parseNumber is the single reader, on which isNumeric and toWholeNumber rest,
 * and the format functions are the way back to text. Ties round to the even neighbour throughout,
 * and input that is malformed or out of range gives nullopt instead of a wrapped value.
 */
#include "platform/files/numeric_text.h"

#include <climits>
#include <cmath>

#include "platform/files/text_trim.h"

namespace sonelka::platform {

namespace {

constexpr int kFractionDigits = 4;

bool isDigit(QChar c) { return c >= u'0' && c <= u'9'; }
int digitValue(QChar c) { return c.unicode() - u'0'; }

// False means overflow, and value is then no longer usable.
bool appendDigit(unsigned long long& value, int digit) {
  return !__builtin_mul_overflow(value, 10ULL, &value) &&
         !__builtin_add_overflow(value, static_cast<unsigned long long>(digit), &value);
}

// Whether the digits cut off after the fourth decimal make the kept value round up:
// above one half always, exactly one half only when the kept value is odd.
bool roundsUp(QStringView cutDigits, unsigned long long kept) {
  if (cutDigits.isEmpty()) return false;
  const int first = digitValue(cutDigits[0]);
  // Only a leading 5 needs a look at the later digits. "1.00005" is a tie on the even 10000 and
  // stays, "1.00015" is a tie on 10001 and goes to 10002, and "1.000051" is above one half and
  // rounds up.
  if (first != 5) return first > 5;
  for (QChar c : cutDigits.sliced(1)) {
    if (c != u'0') return true;
  }
  return kept % 2 == 1;
}

QString formatUnsigned(unsigned long long value, bool grouped) {
  QString digits = QString::number(value);
  if (!grouped) return digits;
  // Works from the right so that earlier positions stay valid: 1234567 becomes 1234,567 and then
  // 1,234,567. Stopping at 0 avoids a leading comma.
  for (qsizetype at = digits.size() - 3; at > 0; at -= 3) digits.insert(at, u',');
  return digits;
}

unsigned long long magnitude(long long value) {
  // Negating as unsigned also works for LLONG_MIN, whose magnitude does not fit in a long long.
  return value < 0 ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
}

}  // namespace

// Accepts blanks around the number, one sign, commas between digits and a decimal point. The size
// of comma groups is not checked, so "1,2345" reads as 12345.
std::optional<Fixed4> parseNumber(const QString& text) {
  const QStringView number = trimSpacesAndTabs(text);
  qsizetype i = 0;
  const qsizetype n = number.size();
  bool negative = false;
  if (i < n && (number[i] == u'+' || number[i] == u'-')) negative = number[i++] == u'-';

  unsigned long long units = 0;  // whole part
  bool anyDigit = false;
  for (; i < n; ++i) {
    const QChar c = number[i];
    if (isDigit(c)) {
      if (!appendDigit(units, digitValue(c))) return std::nullopt;
      anyDigit = true;
    } else if (c == u',') {
      // A thousands separator stands between two digits.
      if (i == 0 || !isDigit(number[i - 1]) || i + 1 >= n || !isDigit(number[i + 1])) {
        return std::nullopt;
      }
    } else {
      break;
    }
  }

  unsigned long long fraction = 0;
  int fractionDigits = 0;
  QStringView cutDigits;
  if (i < n && number[i] == u'.') {
    const qsizetype fractionStart = ++i;
    while (i < n && isDigit(number[i])) ++i;
    const QStringView digits = number.sliced(fractionStart, i - fractionStart);
    // Digits on either side of the point are enough: "5." and ".5" are numbers, "." and a lone
    // sign are not.
    anyDigit = anyDigit || !digits.isEmpty();
    for (QChar c : digits.first(qMin<qsizetype>(digits.size(), kFractionDigits))) {
      fraction = fraction * 10 + static_cast<unsigned long long>(digitValue(c));
      ++fractionDigits;
    }
    if (digits.size() > kFractionDigits) cutDigits = digits.sliced(kFractionDigits);
  }
  if (i != n || !anyDigit) return std::nullopt;
  // Fills up to four decimals: the 5 of "12.5" becomes 5000, ready to be added to 12 * 10000.
  for (; fractionDigits < kFractionDigits; ++fractionDigits) fraction *= 10;

  unsigned long long value = 0;
  if (__builtin_mul_overflow(units, static_cast<unsigned long long>(kFixed4One), &value) ||
      __builtin_add_overflow(value, fraction, &value)) {
    return std::nullopt;
  }
  // Rounding works on the magnitude, before the sign is applied, so negative numbers mirror
  // positive ones. The carry may run into the whole part: "0.99995" becomes 1.
  if (roundsUp(cutDigits, value) && __builtin_add_overflow(value, 1ULL, &value)) {
    return std::nullopt;
  }
  // Keeps the negation below within range. The one Fixed4 this leaves out is LLONG_MIN, whose
  // magnitude is one more than LLONG_MAX.
  if (value > static_cast<unsigned long long>(LLONG_MAX)) return std::nullopt;
  const auto signedValue = static_cast<Fixed4>(value);
  return negative ? -signedValue : signedValue;
}

bool isNumeric(const QString& text) { return parseNumber(text).has_value(); }

long long roundHalfEven(Fixed4 value) {
  // Division truncates toward zero, so a negative value steps down: -35000 gives whole -3 and rest
  // -5000, a tie on an odd number, and becomes -4. 25000 ties on the even 2 and stays.
  const long long whole = value / kFixed4One;
  const long long rest = value % kFixed4One;  // same sign as value
  const long long half = kFixed4One / 2;
  const bool odd = whole % 2 != 0;
  if (rest > half || (rest == half && odd)) return whole + 1;
  if (rest < -half || (rest == -half && odd)) return whole - 1;
  return whole;
}

long long roundHalfEven(double value) {
  if (std::isnan(value)) return 0;
  // Out-of-range ratios saturate instead of overflowing the conversion.
  if (value >= 9.2233720368547758e18) return LLONG_MAX;
  if (value <= -9.2233720368547758e18) return LLONG_MIN;
  // floor keeps rest between 0 and 1 for negative values too, so one upward step covers every
  // case: -2.5 gives -3 and 0.5, and the odd -3 moves to -2.
  const double below = std::floor(value);
  const double rest = value - below;
  auto whole = static_cast<long long>(below);
  if (rest > 0.5 || (rest == 0.5 && whole % 2 != 0)) ++whole;
  return whole;
}

std::optional<long long> toWholeNumber(const QString& text) {
  const std::optional<Fixed4> value = parseNumber(text);
  if (!value) return std::nullopt;
  return roundHalfEven(*value);
}

// Rounds to four decimals first, so NaN prints as "0" and values beyond the Fixed4 range print as
// its limits.
QString formatMeasure(double value) { return formatNumber(roundHalfEven(value * kFixed4One)); }

QString formatNumber(Fixed4 value) {
  const unsigned long long size = magnitude(value);
  QString text = formatUnsigned(size / kFixed4One, false);
  const auto fraction = static_cast<int>(size % kFixed4One);
  if (fraction != 0) {
    // Padding restores the leading zeros: a fraction of 50 is "0050" and, once trimmed, "005". It
    // is not 0 here, so at least one digit remains.
    QString decimals = QString::number(fraction).rightJustified(kFractionDigits, u'0');
    while (decimals.endsWith(u'0')) decimals.chop(1);
    text += u'.' + decimals;
  }
  // The sign comes from value, because the whole part of -0.5 is 0 and carries none.
  return value < 0 ? u'-' + text : text;
}

QString formatGrouped(long long value) {
  const QString text = formatUnsigned(magnitude(value), true);
  return value < 0 ? u'-' + text : text;
}

}  // namespace sonelka::platform
