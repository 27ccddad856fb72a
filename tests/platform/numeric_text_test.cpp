/*
 * Checks the way from typed text to numbers and back with tables of input and expected result.
 * parseNumber turns text into a Fixed4, a whole count of ten-thousandths, and roundHalfEven and
 * toWholeNumber reduce such a value to a whole number. formatNumber and formatGrouped write
 * numbers out again. Halves go to the even neighbour throughout, and the rows at the ends of the
 * 64-bit range guard against overflow.
 */
#include "platform/files/numeric_text.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "support/qt_printers.h"

namespace sonelka::platform {
namespace {

struct ParseRow {
  const char* name;
  QString text;
  // In ten-thousandths, so "12" is 120000; empty where the text must be refused, which keeps a
  // refusal apart from a valid 0.
  std::optional<Fixed4> value;
};

// Digits past the fourth decimal decide the rounding: 1.23455 is 12345.5 units and goes to the
// even 12346, 1.23445 is 12344.5 and goes to 12344, but 1.234450001 lies above the half and gives
// 12345. Commas need a digit on both sides and a place before the point; the size of the groups is
// not checked, so "1,00" is 100. The range is tested after rounding: 922337203685477.58075 would
// round up to one unit more than LLONG_MAX and is refused.
const ParseRow kNumbers[] = {
    {"zero", QStringLiteral("0"), 0},
    {"whole", QStringLiteral("12"), 120000},
    {"blanks_around", QStringLiteral(" \t12 \t"), 120000},
    {"minus", QStringLiteral("-3"), -30000},
    {"plus", QStringLiteral("+4"), 40000},
    {"minus_zero", QStringLiteral("-0"), 0},
    {"thousands", QStringLiteral("1,000"), 10000000},
    {"lenient_thousands", QStringLiteral("1,00"), 1000000},
    {"grouped_with_fraction", QStringLiteral("1,234,567.5"), 12345675000},
    {"no_whole_part", QStringLiteral(".5"), 5000},
    {"signed_no_whole_part", QStringLiteral("-.5"), -5000},
    {"no_fraction_digits", QStringLiteral("5."), 50000},
    {"four_decimals", QStringLiteral("-0.0001"), -1},
    {"leading_zeros", QStringLiteral("0000000000000000000000001"), 10000},
    {"fifth_decimal_half_rounds_odd_up", QStringLiteral("1.23455"), 12346},
    {"fifth_decimal_half_keeps_even", QStringLiteral("1.23445"), 12344},
    {"above_half_rounds_up", QStringLiteral("1.234450001"), 12345},
    {"below_half_rounds_down", QStringLiteral("1.234549999"), 12345},
    {"negative_half_rounds_away_when_odd", QStringLiteral("-1.23455"), -12346},
    {"tiny_fraction_to_zero", QStringLiteral("0.00005"), 0},
    {"tiny_fraction_to_even", QStringLiteral("0.00015"), 2},
    {"largest", QStringLiteral("922337203685477.5807"), LLONG_MAX},
    {"most_negative_held", QStringLiteral("-922337203685477.5807"), -LLONG_MAX},

    {"empty", QString(), std::nullopt},
    {"only_blanks", QStringLiteral("  \t "), std::nullopt},
    {"only_sign", QStringLiteral("-"), std::nullopt},
    {"only_point", QStringLiteral("."), std::nullopt},
    {"exponent", QStringLiteral("1e5"), std::nullopt},
    {"basic_hex", QStringLiteral("&H10"), std::nullopt},
    {"c_hex", QStringLiteral("0x10"), std::nullopt},
    {"letters", QStringLiteral("abc"), std::nullopt},
    {"two_points", QStringLiteral("1.2.3"), std::nullopt},
    {"two_signs", QStringLiteral("--1"), std::nullopt},
    {"plus_minus", QStringLiteral("+-1"), std::nullopt},
    {"sign_after_blank", QStringLiteral("- 1"), std::nullopt},
    {"trailing_sign", QStringLiteral("1-"), std::nullopt},
    {"leading_comma", QStringLiteral(",100"), std::nullopt},
    {"comma_after_sign", QStringLiteral("-,100"), std::nullopt},
    {"trailing_comma", QStringLiteral("100,"), std::nullopt},
    {"double_comma", QStringLiteral("1,,000"), std::nullopt},
    {"comma_before_point", QStringLiteral("1,.5"), std::nullopt},
    {"comma_in_fraction", QStringLiteral("1.5,0"), std::nullopt},
    {"blank_inside", QStringLiteral("1 000"), std::nullopt},
    {"full_width_digits", QStringLiteral("１２"), std::nullopt},
    {"ideographic_space_is_not_a_blank", QStringLiteral("\u30001"), std::nullopt},
    {"whole_part_overflows_fixed_point", QStringLiteral("922337203685478"), std::nullopt},
    {"just_beyond_largest", QStringLiteral("922337203685477.5808"), std::nullopt},
    {"rounding_overflows", QStringLiteral("922337203685477.58075"), std::nullopt},
    {"digits_overflow", QStringLiteral("99999999999999999999999"), std::nullopt},
};

TEST(NumericTextTest, ParsesOrdinaryDecimalNotationOnly) {
  for (const ParseRow& row : kNumbers) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(parseNumber(row.text), row.value);
    // isNumeric has to agree with parseNumber on every row, so that text it accepts can also be
    // parsed.
    EXPECT_EQ(isNumeric(row.text), row.value.has_value());
  }
}

struct RoundRow {
  const char* name;
  Fixed4 value;
  long long rounded;
};

// Values are ten-thousandths, the results whole numbers. 15000 is 1.5 and 25000 is 2.5, and both
// give 2; one unit off the half decides by distance, so 25001 gives 3 and 14999 gives 1. Negative
// values mirror the positive ones.
const RoundRow kRoundings[] = {
    {"zero", 0, 0},
    {"half_to_zero", 5000, 0},
    {"one_and_a_half_up", 15000, 2},
    {"two_and_a_half_down", 25000, 2},
    {"minus_half_to_zero", -5000, 0},
    {"minus_one_and_a_half", -15000, -2},
    {"minus_two_and_a_half", -25000, -2},
    {"ten_and_a_half", 105000, 10},
    {"eleven_and_a_half", 115000, 12},
    {"just_below_half", 14999, 1},
    {"just_above_half", 25001, 3},
    {"minus_just_above_half", -25001, -3},
    {"whole", -70000, -7},
};

TEST(NumericTextTest, RoundsHalvesToEven) {
  for (const RoundRow& row : kRoundings) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(roundHalfEven(row.value), row.rounded);
    // The overload for doubles must agree. Halves such as 2.5 are exact in binary, so the division
    // does not push them off the tie.
    EXPECT_EQ(roundHalfEven(static_cast<double>(row.value) / kFixed4One), row.rounded);
  }
}

TEST(NumericTextTest, RoundingADoubleSaturatesOutsideTheRange) {
  // Converting a double outside the range of long long is undefined in C++, so the limits and NaN
  // have to be caught before the cast.
  EXPECT_EQ(roundHalfEven(1e300), LLONG_MAX);
  EXPECT_EQ(roundHalfEven(-1e300), LLONG_MIN);
  EXPECT_EQ(roundHalfEven(std::nan("")), 0);
  // Doubles of this size are 1 apart. Adding 0.5 and cutting off would give 4503599627370498, as
  // the sum itself rounds to the even neighbour.
  EXPECT_EQ(roundHalfEven(4503599627370497.0), 4503599627370497LL);  // 2^52 + 1
}

TEST(NumericTextTest, ToWholeNumberRoundsTheFixedPointValue) {
  struct Row {
    const char* name;
    QString text;
    std::optional<long long> whole;
  };
  // Rounding happens twice: 2.50001 first becomes 25000 units, which is exactly 2.5, and then the
  // even 2. Rounded in one step it would be 3.
  const Row rows[] = {
      {"half_down_to_even", QStringLiteral("2.5"), 2},
      {"half_up_to_even", QStringLiteral("3.5"), 4},
      {"grouped", QStringLiteral(" 1,234.5 "), 1234},
      {"negative", QStringLiteral("-2.6"), -3},
      // The fifth decimal is gone before the whole number is taken.
      {"beyond_four_decimals", QStringLiteral("2.50001"), 2},
      {"not_numeric", QStringLiteral("abc"), std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(toWholeNumber(row.text), row.whole);
  }
}

TEST(NumericTextTest, FormatNumberDropsDecimalsThatAreZero) {
  struct Row {
    Fixed4 value;
    QString text;
  };
  // -5000 divided down to its whole part is 0, which has no sign, so the minus has to be taken
  // from the value itself. Only zeros after the point are dropped: 1500 keeps its own.
  const Row rows[] = {
      {15000000, QStringLiteral("1500")}, {0, QStringLiteral("0")},
      {-30000, QStringLiteral("-3")},     {15000, QStringLiteral("1.5")},
      {-5000, QStringLiteral("-0.5")},    {12340, QStringLiteral("1.234")},
      {1, QStringLiteral("0.0001")},      {LLONG_MAX, QStringLiteral("922337203685477.5807")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(formatNumber(row.value), row.text);
    EXPECT_EQ(parseNumber(formatNumber(row.value)), row.value);
  }
  // LLONG_MIN has no positive counterpart in a long long, so its digits cannot be had by simply
  // negating it.
  EXPECT_EQ(formatNumber(LLONG_MIN), QStringLiteral("-922337203685477.5808"));
}

TEST(NumericTextTest, FormatGroupedSeparatesThousands) {
  struct Row {
    long long value;
    QString text;
  };
  // Plain whole numbers here, not ten-thousandths. The sign does not count as a digit: -999 gets
  // no comma, -1000 gets one.
  const Row rows[] = {
      {0, QStringLiteral("0")},
      {999, QStringLiteral("999")},
      {1000, QStringLiteral("1,000")},
      {-999, QStringLiteral("-999")},
      {-1000, QStringLiteral("-1,000")},
      {1234567, QStringLiteral("1,234,567")},
      {LLONG_MIN, QStringLiteral("-9,223,372,036,854,775,808")},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.value);
    EXPECT_EQ(formatGrouped(row.value), row.text);
  }
}

}  // namespace
}  // namespace sonelka::platform
