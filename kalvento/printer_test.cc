/*
 * Checks the set-up text decoder against a table of escapes, and the printer selection by the
 * global strings it leaves in settings and by whether it asked for the font.
 */
#include "kalvento/printer.h"

#include <gtest/gtest.h>

#include "kalvento/settings.h"
#include "tests/kit.h"

namespace {

// \256 keeps its digits and yields one zero byte, while \000 keeps none and yields nothing; 999
// modulo 256 is 231, the byte E7.
TEST(SetupString, EscapeRules) {
  struct Case {
    std::string in, out;
  } cases[] = {
      {"", ""},
      {"\\27E", "\x1B" "E"},
      {"\\0271", "\x1B" "1"},         // three digits at most
      {"\\0", ""},                    // nothing kept
      {"\\000", ""},
      {"\\256", std::string(1, '\0')},  // modulo 256
      {"\\999", "\xE7"},
      {"\\x", "x"},                   // backslash vanishes
      {"\\\\27", "\x1B"},             // first backslash is an empty escape
      {"abc\\", "abc"},               // trailing backslash dropped
      {"\\27\\38l\\1", "\x1B&l\x01"},
      {std::string(300, 'a'), std::string(255, 'a')},
  };
  for (const auto& c : cases) EXPECT_EQ(printer::SetupString(c.in), c.out) << c.in;
}

class SelectPrinter : public kit::RunTest {};

TEST_F(SelectPrinter, ControlStringsByPrinterAndFont) {
  struct Case {
    std::string printer, font;
    std::string boldOn, boldOff, weekBold, expandOn, expandOff;
    bool fontRead;
  } cases[] = {
      {"HPLaserjet", "Compressed", "\x1B(s3B", "\x1B(s0B", "", "\x1B(s10H", "\x1B(s16.66H", true},
      {"HPLaserjet", "Normal", "\x1B(s3B", "\x1B(s0B", "\x1B(s3B", "", "", true},
      {"Epson", "Compressed", "\x1BG", "\x1BH", "", "\x1BW1", "\x1BW0", false},
      {"hplaserjet", "Compressed", "", "", "", "", "", false},
      {"", "", "", "", "", "", "", false},
  };
  for (const auto& c : cases) {
    // SelectPrinter sets only some strings, or none, so without a restart the values of the
    // preceding case would show through where this one expects empty strings.
    Restart();
    bool fontRead = false;
    // The callback records that it ran, because the font may be read for HPLaserjet alone.
    printer::SelectPrinter(c.printer, [&] {
      fontRead = true;
      return c.font;
    });
    EXPECT_EQ(settings::BoldOn_a, c.boldOn) << c.printer;
    EXPECT_EQ(settings::BoldOff_a, c.boldOff) << c.printer;
    EXPECT_EQ(settings::WeekBold_a, c.weekBold) << c.printer;
    EXPECT_EQ(settings::ExpandOn_a, c.expandOn) << c.printer;
    EXPECT_EQ(settings::ExpandOff_a, c.expandOff) << c.printer;
    EXPECT_EQ(fontRead, c.fontRead) << c.printer;
  }
}

}  // namespace
