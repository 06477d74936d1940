/*
 * Checks the fitting of text to a width through a table of calls, each paired with the exact text
 * it must give, and the folding of single characters to upper case. The rows cover the edges of
 * the alignment rules: odd surplus, fills of several characters, widths of zero, below zero and
 * above 255, and letter-spacing that does not fit. The last two rows append to a string that
 * already holds text.
 */
#include "units/format.h"

#include <gtest/gtest.h>

#include <string>

#include "units/strings.h"

namespace {

using format::Align;
using format::AlignString;
using format::Chop;
using format::PadString;
using strings::Pad;

// One text-fitting call, what it produced and what it must produce.
struct FitCase {
  // Names the row in the message of a failed check.
  const char* what;
  std::string got;
  std::string want;
};

TEST(Format, FitsTextToWidth) {
  // Long enough to reach the 255 limit in two ways: by 55 fill characters, or by letter-spacing,
  // which makes it 399 characters before the cut.
  const std::string a200(200, 'a');
  // The calls run while the table is built, before the first comparison. In the first row "abc"
  // leaves 7 of 10 columns: half is 3, and as 3 + 3 + 3 is short of 10, the right side gets a
  // fourth fill. In the row centred in 300, 148 blanks and "abc" leave room for only 104 of the
  // 149 blanks due on the right, since the result stops at 255.
  const FitCase cases[] = {
      {"center: odd surplus to the right", AlignString(Align::Center, "abc", 10, "*", false),
       "***abc****"},
      {"center: even surplus", AlignString(Align::Center, "abcd", 10, "*", false), "***abcd***"},
      {"center: empty text", AlignString(Align::Center, "", 9, "*", false), "*********"},
      {"center: long fill repeated then cut", AlignString(Align::Center, "a", 7, "xy", false),
       "xyxyxya"},
      {"left: fill repeated, not counted in characters", AlignString(Align::Left, "ab", 6, "xy", false),
       "abxyxy"},
      {"right: long fill pushes the text out", AlignString(Align::Right, "ab", 5, "xy", false),
       "xyxyx"},
      {"right: too long text loses its end", AlignString(Align::Right, "abcde", 3, "*", false), "abc"},
      {"right: plain", AlignString(Align::Right, "ab", 5, "*", false), "***ab"},
      {"width 0", AlignString(Align::Center, "abc", 0, "*", false), ""},
      {"negative width, left", AlignString(Align::Left, "abc", -4, "*", false), ""},
      {"negative width, right", AlignString(Align::Right, "abc", -4, "*", false), ""},
      {"empty fill is a blank", AlignString(Align::Right, "ab", 4, "", false), "  ab"},
      {"unknown mode aligns left", AlignString(format::ParseAlign("center"), "ab", 4, "*", false), "ab**"},
      {"spaced when it fits", AlignString(Align::Left, "word", 7, "*", false), "word***"},
      {"spaced form used", AlignString(Align::Left, "word", 7, "*", true), "w o r d"},
      {"spaced form too wide: unspaced", AlignString(Align::Left, "word", 6, "*", true), "word**"},
      {"spaced form too wide at 5", AlignString(Align::Center, "word", 5, "*", true), "word*"},
      {"no blank before full stop or comma", AlignString(Align::Left, "a.b,c", 7, "*", true),
       "a. b, c"},
      {"spacing an empty text", AlignString(Align::Left, "", 2, "*", true), "**"},
      {"left beyond 255 stops at 255", AlignString(Align::Left, a200, 300, "b", false),
       a200 + std::string(55, 'b')},
      {"right pad cut at 255 drops the text", AlignString(Align::Right, "abc", 300, " ", false),
       std::string(255, ' ')},
      {"center beyond 255", AlignString(Align::Center, "abc", 300, " ", false),
       std::string(148, ' ') + "abc" + std::string(104, ' ')},
      {"overlong text cut to 255", AlignString(Align::Left, std::string(300, 'a'), 400, "*", false),
       std::string(255, 'a')},
      {"spaced copy cut to 255", AlignString(Align::Left, a200, 300, "*", true),
       [] {
         // One character, then two at a time, comes to exactly 255, so the cut falls after an "a"
         // and no room is left for the fill.
         std::string s = "a";
         while (s.size() < 255) s += " a";
         return s;
       }()},
      {"pad string", PadString("x", 9, 2, "*", false), "**  x  **"},
      {"pad string: centre uses blanks", PadString("ab", 9, 1, "-", false), "-  ab   -"},
      {"pad string spaced", PadString("ab", 7, 1, "*", true), "* a b *"},
      {"pad string: margins wider than width", PadString("x", 9, 5, "*", false), "**********"},
      {"pad string: negative margin", PadString("x", 3, -1, "*", false), "  x  "},
      {"pad string: beyond 255", PadString("x", 300, 10, "*", false),
       std::string(10, '*') + std::string(139, ' ') + "x" + std::string(105, ' ')},
      {"pad shorter", Pad("ab", '.', 5), "ab..."},
      {"pad longer", Pad("abcdef", '.', 3), "abc"},
      {"pad to 0", Pad("abc", '.', 0), ""},
      {"pad to exact length", Pad("abc", '.', 3), "abc"},
      {"pad beyond 255", Pad("a", '.', 300), "a" + std::string(254, '.')},
      {"chop shorter text unchanged", Chop("abc", 5), "abc"},
      {"chop longer text", Chop("abcdef", 3), "abc"},
      {"chop to 0", Chop("abc", 0), ""},
      {"chop negative", Chop("abc", -2), ""},
      {"cut 255", format::Cut255(std::string(300, 'z')), std::string(255, 'z')},
      {"appended: the width counts the appended part",
       [] {
         std::string s = "ab";
         // A literal lies outside `s` and the fill is at most one character, so this takes the
         // path that writes straight into the string.
         format::AppendAligned(s, Align::Right, "c", 3, "", false);
         return s;
       }(),
       "ab  c"},
      {"appended from the text itself, which moves as it grows",
       [] {
         std::string s(16, 'x');
         // The text is a view of `s` itself, which growing to 36 characters may move.
         // AppendAligned must notice this and build the result in its own buffer first; otherwise
         // it could copy from storage already given up.
         format::AppendAligned(s, Align::Right, s, 20, "", false);
         return s;
       }(),
       std::string(16, 'x') + "    " + std::string(16, 'x')},
  };
  // EXPECT_EQ does not stop the test, so one run reports each row that fails.
  for (const FitCase& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
}

TEST(Strings, UpCaseFoldsOnlyAToZ) {
  // The backquote and the brace are the neighbours of a and z in ASCII, so a range one too wide on
  // either side fails here; '\x84' stands for the bytes above 127, which must stay as they are.
  const std::pair<char, char> cases[] = {{'a', 'A'}, {'z', 'Z'}, {'A', 'A'}, {'`', '`'},
                                         {'{', '{'}, {'1', '1'}, {'\x84', '\x84'}};
  // Printed as a number, since '\x84' is not readable as a character.
  for (const auto& [in, want] : cases) EXPECT_EQ(strings::UpCase(in), want) << int(in);
}

}  // namespace
