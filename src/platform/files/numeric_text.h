#pragma once
// The program's one numeric test and its conversions. A number is the trimmed text in
// ordinary decimal notation: an optional sign, digits with optional "," thousands
// separators, an optional "." and fraction. Values are kept as fixed point with four
// decimals (units of 1/10000); conversions to whole numbers round halves to even.

#include <QString>
#include <optional>

namespace sonelka::platform {

using Fixed4 = long long;  // value * 10000
constexpr Fixed4 kFixed4One = 10000;

// The value of text, or nullopt when it is not numeric (or too large to hold).
// Fraction digits beyond the fourth are rounded half to even.
std::optional<Fixed4> parseNumber(const QString& text);
bool isNumeric(const QString& text);

// Whole number nearest to value, halves to the even neighbour.
long long roundHalfEven(Fixed4 value);
// Same for a double (used for ratios computed at run time).
long long roundHalfEven(double value);

// parseNumber followed by roundHalfEven.
std::optional<long long> toWholeNumber(const QString& text);

// Text of value: a whole number without decimals, else up to four decimals without
// trailing zeros ("1500", "-3", "1.5").
QString formatNumber(Fixed4 value);

// formatNumber of a measured value (a window's place in twips, say), kept to four
// decimals.
QString formatMeasure(double value);

// "#,##0": thousands separated by ",", no decimals.
QString formatGrouped(long long value);

}  // namespace sonelka::platform
