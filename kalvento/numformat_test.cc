/*
 * Table-driven checks of the width, the text and the appending of numbers by a format. Fmt builds
 * a format field by field and derives its width, so a row states only the inputs and the result
 * expected. The three tests then loop over such rows: the first compares the stored width, the
 * second the text FormatNumber returns, the third what AppendNumber leaves behind a text already
 * there. The rows depend on that derived width, since right and centre alignment pad to it.
 */
#include "kalvento/numformat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace {

using numformat::FormatNumber;
using numformat::FormatWidth;

// A format with its width computed as NumFormat computes it.
FormatRec Fmt(int16_t digits, int16_t decimals, bool commas, bool us, const std::string& negative,
              const std::string& lead, const std::string& trail, const std::string& align) {
  FormatRec f;
  f.digits_i = digits;
  // The width counts one place for the decimal separator even when this is 0, though the text then
  // shows no separator.
  f.decimals_i = decimals;
  f.Commas_l = commas;
  // False swaps the two marks: a dot groups the digits and a comma starts the decimals, as in
  // 1.234.567,89.
  f.USFormat_l = us;
  // The rows expect "P" to put a negative in parentheses, "N" to put a minus before it, and "A" to
  // show a plus or a minus, with plus for zero. Another value, or none, drops the sign.
  f.Negative_a = negative;
  f.Lead_a = lead;
  f.Trail_a = trail;
  numformat::SetAlign(f, align);
  // Comes after the digits, decimals, grouping, sign style, lead and trail are set, because the
  // width is summed from them; computed earlier it would be wrong for the padding and cutting.
  f.width_i = FormatWidth(f);
  return f;
}

// The format of the worked example: 7 digits, 2 decimals, grouped, "P", lead $.
FormatRec Dollars(const std::string& align = "Right") {
  // The width comes to 15: 7 digits, 2 decimals, 1 separator, 2 grouping marks, 1 for the lead and
  // 2 for the parentheses.
  return Fmt(7, 2, true, true, "P", "$", "", align);
}

// The lowest int16_t, given as digits and decimals to show that a negative count neither wraps the
// width nor breaks the formatting.
constexpr int16_t BlankShort = std::numeric_limits<int16_t>::min();

TEST(NumFormat, WidthFromFormat) {
  struct Case {
    const char* what;
    FormatRec fmt;
    int want;
  };
  // Grouping reserves a mark per full three digits after the first: 10 digits take 10 + 1
  // separator + 3 marks + 1 sign = 15. Sums outside int16_t stop at its limits instead of
  // wrapping.
  const Case cases[] = {
      {"worked example", Dollars(), 15},
      {"non-US kr example", Fmt(7, 2, true, false, "N", "0", "kr", "Right"), 15},
      {"no decimals still counts a separator", Fmt(3, 0, false, true, "N", "", "", "Right"), 5},
      {"grouping with 0 digits reserves nothing", Fmt(0, 2, true, true, "N", "", "", "Right"), 4},
      {"grouping with 1 digit", Fmt(1, 0, true, true, "N", "", "", "Right"), 3},
      {"grouping with 4 digits", Fmt(4, 0, true, true, "N", "", "", "Right"), 7},
      {"grouping with 10 digits", Fmt(10, 0, true, true, "N", "", "", "Right"), 15},
      {"lead 0 is not counted", Fmt(2, 2, false, true, "N", "0", "%", "Left"), 7},
      {"lead and trail counted", Fmt(2, 2, false, true, "N", "ab", "cd", "Left"), 10},
      {"no sign style still counts one", Fmt(2, 0, false, true, "", "", "", "Left"), 4},
      {"blank shorts", Fmt(BlankShort, BlankShort, true, true, "P", "", "", "Right"),
       std::numeric_limits<int16_t>::min()},
      {"huge counts", Fmt(32767, 32767, true, true, "P", "", "", "Right"),
       std::numeric_limits<int16_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(c.fmt.width_i, c.want) << c.what;
}

TEST(NumFormat, FormatsNumbers) {
  struct Case {
    const char* what;
    double value;
    // When true the value is not shown: the text is blanks up to the width, or empty when aligned
    // left.
    bool blank;
    FormatRec fmt;
    std::string want;
  };
  // Width 9, but left alignment neither pads nor cuts to it, so 1234567.50 keeps its 10
  // characters.
  const FormatRec plain2 = Fmt(5, 2, false, true, "N", "", "", "Left");
  const FormatRec plain0 = Fmt(5, 0, false, true, "N", "", "", "Left");
  // Rounding goes by the decimal digits as written, halves away from zero: the double nearest
  // 2.675 lies just below it, yet 2.68 is expected. In a right-aligned width of 7, 1234567.50 is
  // cut to 1234567. Centring 1.50 in 7 leaves 3 blanks, the odd one on the right.
  const Case cases[] = {
      {"worked negative", -1234.5, false, Dollars(), "    $(1,234.50)"},
      {"worked positive", 1234.5, false, Dollars(), "     $1,234.50 "},
      {"worked blank", 0, true, Dollars(), std::string(15, ' ')},
      {"worked non-US", -1234567.891, false, Fmt(7, 2, true, false, "N", "0", "kr", "Right"),
       "-1.234.567,89kr"},
      {"no decimals: no separator", 12.4, false, plain0, "12"},
      {"grouping beyond the reserved digits", 1234567, false,
       Fmt(0, 0, true, true, "N", "", "", "Left"), "1,234,567"},
      {"three digits not grouped", 123, false, Fmt(3, 0, true, true, "N", "", "", "Left"), "123"},
      {"grouping non-US", 1234567.891, false, Fmt(7, 2, true, false, "N", "", "", "Left"),
       "1.234.567,89"},
      {"P positive left: no blank", 5, false, Fmt(3, 2, false, true, "P", "", "", "Left"), "5.00"},
      {"P positive right: one blank", 5, false, Fmt(3, 2, false, true, "P", "", "", "Right"),
       "   5.00 "},
      {"P negative left", -5, false, Fmt(3, 2, false, true, "P", "", "", "Left"), "(5.00)"},
      {"A zero", 0, false, Fmt(3, 2, false, true, "A", "", "", "Left"), "+0.00"},
      {"A negative", -5, false, Fmt(3, 2, false, true, "A", "", "", "Left"), "-5.00"},
      {"no style loses the sign", -5, false, Fmt(3, 2, false, true, "", "", "", "Left"), "5.00"},
      {"unknown style loses the sign", -5, false, Fmt(3, 2, false, true, "X", "", "", "Left"),
       "5.00"},
      {"lead outside the sign", -5, false, Fmt(3, 2, false, true, "N", "$", "", "Left"), "$-5.00"},
      {"lead outside parentheses", -5, false, Fmt(3, 2, false, true, "P", "$", "", "Left"),
       "$(5.00)"},
      {"lead 0 and trail %", 12.5, false, Fmt(2, 2, false, true, "N", "0", "%", "Left"), "12.50%"},
      {"negative rounding to zero keeps its sign", -0.001, false, plain2, "-0.00"},
      {"blank left is empty", 0, true, Fmt(3, 2, false, true, "N", "", "", "Left"), ""},
      {"blank centre", 0, true, Fmt(3, 2, false, true, "N", "", "", "Center"), "       "},
      {"too many digits cut at the right", 1234567.5, false,
       Fmt(3, 2, false, true, "N", "", "", "Right"), "1234567"},
      {"too many digits left stays long", 1234567.5, false, plain2, "1234567.50"},
      {"centre", 1.5, false, Fmt(3, 2, false, true, "N", "", "", "Center"), " 1.50  "},
      {"2.675 as written", 2.675, false, plain2, "2.68"},
      {"1.005 as written", 1.005, false, plain2, "1.01"},
      {"exact half up", 0.125, false, plain2, "0.13"},
      {"cents as stored", 1234.56, false, plain2, "1234.56"},
      {"cents below one", 0.05, false, plain2, "0.05"},
      {"cents beyond 2^50 units", 90071992547409.93, false, plain2, "90071992547409.94"},
      {"half away from zero", -2.5, false, plain0, "-3"},
      {"below half", 2.4999, false, plain0, "2"},
      {"carry into a new digit", 9.995, false, plain2, "10.00"},
      {"carry into a new group", 999.5, false, Fmt(3, 0, true, true, "N", "", "", "Left"),
       "1,000"},
      {"carry through the fraction", 0.9999, false, Fmt(1, 3, false, true, "N", "", "", "Left"),
       "1.000"},
      {"half of the smallest unit", 0.5, false, plain0, "1"},
      {"more decimals than the value has", 0.1, false, Fmt(1, 20, false, true, "N", "", "", "Left"),
       "0.10000000000000000000"},
      {"beyond 17 significant digits are zeros", 123456789012345678.0, false, plain0,
       "123456789012345680"},
      {"tiny value", 1e-300, false, plain2, "0.00"},
      {"huge value cut to 255", 1e300, false, plain2, "1" + std::string(254, '0')},
      {"huge grouped value cut to 255", 1e300, false, Fmt(3, 2, true, true, "N", "$", "", "Left"),
       [] {
         // 1e300 has 301 digits, so the first group holds a single 1 and 100 groups of zeros
         // follow.
         std::string s = "$1";
         while (s.size() < 255) s += ",000";
         // The loop overshoots to 258 characters; the cut to 255 ends the text on a comma, in the
         // middle of a group.
         return s.substr(0, 255);
       }()},
      {"huge decimals cut to 255", 1.5, false, Fmt(1, 32767, false, true, "N", "", "", "Left"),
       "1.5" + std::string(252, '0')},
      {"blank shorts as digits and decimals, left", 12.5, false,
       Fmt(BlankShort, BlankShort, true, true, "N", "", "", "Left"), "13"},
      {"blank shorts as digits and decimals, right", 12.5, false,
       Fmt(BlankShort, BlankShort, true, true, "N", "", "", "Right"), ""},
      {"negative infinity", -std::numeric_limits<double>::infinity(), false, plain2, "-Inf"},
      {"not a number", std::numeric_limits<double>::quiet_NaN(), false, plain2, "NaN"},
  };
  // EXPECT_EQ lets the later rows run after a mismatch, and the row's label tells which one
  // failed.
  for (const Case& c : cases) EXPECT_EQ(FormatNumber(c.value, c.blank, c.fmt), c.want) << c.what;
}

// A number appended to a text leaves the text as it was, whether the
// number fits its width or not, in a narrow width and in a wide one.
TEST(NumFormat, AppendsAfterTheTextInAnyWidth) {
  struct Case {
    const char* what;
    double value;
    bool blank;
    FormatRec fmt;
    std::string want;
  };
  // The widths here are 15, 7 and 34. The value 1e40 has 41 digits, so its first 34 remain: a 1
  // and 33 zeros.
  const Case cases[] = {
      {"fits", -1234.5, false, Dollars(), "ab    $(1,234.50)"},
      {"fills its width", -1234567.891, false, Fmt(7, 2, true, false, "N", "0", "kr", "Right"),
       "ab-1.234.567,89kr"},
      {"wider than 32", 1234.5, false, Fmt(30, 2, false, true, "N", "", "", "Right"),
       "ab" + std::string(27, ' ') + "1234.50"},
      {"blank wider than 32", 0, true, Fmt(30, 2, false, true, "N", "", "", "Right"),
       "ab" + std::string(34, ' ')},
      {"too long: cut at the right", 1234567.5, false, Fmt(3, 2, false, true, "N", "", "", "Right"),
       "ab1234567"},
      {"too long for a wide width", 1e40, false, Fmt(30, 2, false, true, "N", "", "", "Right"),
       "ab1" + std::string(33, '0')},
  };
  for (const Case& c : cases) {
    // Padding and cutting must count from the end of this text: measured from its start, a width
    // of 7 would leave ab12345 instead of ab1234567.
    std::string out = "ab";
    numformat::AppendNumber(out, c.value, c.blank, c.fmt);
    EXPECT_EQ(out, c.want) << c.what;
  }
}

}  // namespace
