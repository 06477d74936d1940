#include "pdf/pdfscan.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

TEST(PdfScan, SequencesEndByTheirSyntax) {
  struct Case {
    std::string text, rest;
  } cases[] = {
      {"\x1B" "E" "a", "a"},                        // PCL reset
      {"\x1B(s3B" "a", "a"},                        // PCL bold
      {"\x1B(s16.66H" "a", "a"},                    // PCL pitch
      {"\x1B&l1o2a8C" "a", "a"},                    // combined PCL to its capital
      {"\x1B%-12345X" "a", "a"},                    // universal exit
      {"\x1B*b3W" "xyz" "a", "a"},                  // PCL with three data bytes
      {"\x1B*b" + std::string(400, '9') + "W" "xyz", ""},  // a count beyond the line
      {"\x1B" "W1" "a", "a"},                       // Epson double width
      {"\x1B" "G" "a", "a"},                        // Epson double strike
      {"\x1B" "@" "\x1B" "M" "a", "a"},             // Epson initialise, elite
      {std::string("\x1B" "C\0\x0B", 4) + "a", "a"},  // Epson page length in inches
      {"\x1B" "x1" "a", "a"},                       // Epson letter quality
      {std::string("\x1B" "D\x08\x10\0", 5) + "a", "a"},  // Epson tab stops
      {std::string("\x1B" "K\x02\0" "xy" "a", 7), "a"},  // Epson bit image, two columns
      {"\x1B", ""},                                 // cut at the end
      {"\x1B(s3", ""},                              // unfinished: Epson's ESC ( to the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(kit::ScanPrint(c.text).rest, c.rest);
  }
}

}  // namespace
