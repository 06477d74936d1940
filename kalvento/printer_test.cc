/*
 * Checks the decoding of set-up texts and the control strings of each printer, first byte for
 * byte, then through the PDF scanner. Both fixture tests walk a table of printers and fonts and
 * restart the run before each case, so that strings set by one case do not remain for the next.
 * The scanner test puts the strings around a single letter and looks at the print mode that
 * results.
 */
#include "kalvento/printer.h"

#include <string>

#include <gtest/gtest.h>

#include "pdf/pdfscan.h"
#include "tests/kit.h"

namespace {

// Literals such as "\x1B" "E" are split because a hex escape takes in every hex digit that
// follows, so the E would become part of the number.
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
    Restart();
    // Set by the callback, so each case also shows whether the font was asked for; for Epson it
    // must not be.
    bool fontRead = false;
    printer::SelectPrinter(spec_, c.printer, [&] {
      fontRead = true;
      return c.font;
    });
    EXPECT_EQ(spec_.BoldOn_a, c.boldOn) << c.printer;
    EXPECT_EQ(spec_.BoldOff_a, c.boldOff) << c.printer;
    EXPECT_EQ(spec_.WeekBold_a, c.weekBold) << c.printer;
    EXPECT_EQ(spec_.ExpandOn_a, c.expandOn) << c.printer;
    EXPECT_EQ(spec_.ExpandOff_a, c.expandOff) << c.printer;
    EXPECT_EQ(fontRead, c.fontRead) << c.printer;
  }
}

// The PDF renderer reads the strings of every printer as bold and wide print.
TEST_F(SelectPrinter, ThePdfRendererReadsTheStringsAsBoldAndWidth) {
  struct Case {
    std::string printer, font;
    double titleWidth;  // cells of the body text
  } cases[] = {{"HPLaserjet", "Normal", 1}, {"HPLaserjet", "Compressed", 16.66 / 10}, {"Epson", "", 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.printer + " " + c.font);
    Restart();
    printer::SelectPrinter(spec_, c.printer, [&] { return c.font; });
    const RunSpec& spec = spec_;
    kit::Scanned title = kit::ScanPrint(spec.ExpandOn_a + spec.BoldOn_a + "T");
    EXPECT_TRUE(title.mode.bold);
    // The width is the body pitch over the title pitch: 16.66 / 10 makes a compressed title about
    // 1.67 body cells wide.
    EXPECT_NEAR(pdfscan::CellWidth(title.mode, 16.66), c.titleWidth, 1e-9);
    kit::Scanned body = kit::ScanPrint(spec.ExpandOn_a + spec.BoldOn_a + "T" + spec.BoldOff_a + spec.ExpandOff_a);
    // Only the letter is left over, so the scanner took every control string as a command, not as
    // text.
    EXPECT_EQ(body.rest, "T");
    EXPECT_FALSE(body.mode.bold);
    EXPECT_NEAR(pdfscan::CellWidth(body.mode, 16.66), 1, 1e-9);
  }
}

}  // namespace
