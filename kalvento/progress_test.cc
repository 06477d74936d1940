#include "kalvento/progress.h"

#include <string>

#include <gtest/gtest.h>

#include "screen/fwrite.h"
#include "tests/kit.h"

namespace {

using kit::AttrAt;
using kit::RowText;

// Where `text` starts on `row` (column from 1); 0 when it is not there.
int ColumnOf(int row, const std::string& text) {
  size_t p = RowText(row).find(text);
  return p == std::string::npos ? 0 : static_cast<int>(p) + 1;
}

struct ProgressTest : kit::RunTest {
  ProgressTest() : RunTest({.englishNames = true, .screen = true}) {}
  // The progress screen of `first` to `last` for monitor `monitor`.
  void Display(const std::string& monitor, DateRec first, DateRec last) {
    spec_.command.Monitor_a = monitor;
    progress::StatusDisplay(spec_, first, last);
  }
};

TEST_F(ProgressTest, ColourLayout) {
  Display("Color", DateRec{1, 1, 1994}, DateRec{12, 31, 1994});
  EXPECT_EQ(ColumnOf(7, "K A L V E N T O"), 32);
  EXPECT_EQ(RowText(7, 47, 75), std::string(29, ' '));
  EXPECT_EQ(RowText(8, 3, 77), std::string(75, ' '));
  EXPECT_EQ(ColumnOf(9, "G e n e r a t i n g   C a l e n d a r"), 21);
  EXPECT_EQ(ColumnOf(13, "Date Range:"), 34);
  EXPECT_EQ(ColumnOf(17, "Processing:"), 34);
  std::string range = "January 1, 1994 to December 31, 1994";
  EXPECT_EQ(ColumnOf(15, range), 5 + (70 - static_cast<int>(range.size())) / 2);
  EXPECT_EQ(AttrAt(1, 1), 0x17);    // blue screen
  EXPECT_EQ(AttrAt(3, 6), 0x37);    // cyan title panel
  EXPECT_EQ(AttrAt(32, 7), 0x3E);   // yellow title
  EXPECT_EQ(AttrAt(3, 11), 0x0E);   // black border
  EXPECT_EQ(AttrAt(4, 15), 0x0E);
  EXPECT_EQ(AttrAt(5, 12), 0x3E);   // cyan date panel
  EXPECT_EQ(AttrAt(34, 13), 0x30);  // black labels
  EXPECT_EQ(AttrAt(ColumnOf(15, range), 15), 0x31);  // blue range
  EXPECT_EQ(AttrAt(78, 15), 0x17);
  EXPECT_EQ(fw::TextAttr(), 0x31);  // the date colour stays current
  EXPECT_FALSE(fw::CursorVisible());

  progress::DisplayDate(spec_, DateRec{9, 30, 1994});
  EXPECT_EQ(RowText(18, 15, 65), std::string(15, ' ') + "September 30, 1994" + std::string(18, ' '));
  EXPECT_EQ(AttrAt(15, 18), 0x31);
  EXPECT_EQ(AttrAt(65, 18), 0x31);
  EXPECT_EQ(AttrAt(66, 18), 0x3E);
  progress::DisplayDate(spec_, DateRec{5, 1, 1994});  // a shorter date leaves nothing behind
  EXPECT_EQ(RowText(18, 15, 65), std::string(19, ' ') + "May 1, 1994" + std::string(21, ' '));
}

TEST_F(ProgressTest, MonochromeLayout) {
  Display("color", DateRec{1, 1, 1994}, DateRec{12, 31, 1994});
  EXPECT_EQ(ColumnOf(9, "K a l v e n t o"), 32);
  EXPECT_EQ(ColumnOf(11, "CREATING CALENDAR"), 31);
  EXPECT_EQ(ColumnOf(14, "Date Range:"), 34);
  EXPECT_EQ(ColumnOf(17, "Processing:"), 34);
  EXPECT_NE(ColumnOf(15, "January 1, 1994 to December 31, 1994"), 0);
  EXPECT_EQ(AttrAt(1, 1) & 0xF0, 0x00);
  EXPECT_EQ(AttrAt(3, 6), 0x70);    // grey frame
  EXPECT_EQ(AttrAt(76, 20), 0x70);
  EXPECT_EQ(AttrAt(5, 7), 0x00);    // black inside
  EXPECT_EQ(AttrAt(32, 9), 0x07);   // light grey title
  EXPECT_EQ(AttrAt(34, 14), 0x07);
  EXPECT_EQ(fw::TextAttr(), 0x70);  // black on light grey for the date
  EXPECT_FALSE(fw::CursorVisible());
  progress::DisplayDate(spec_, DateRec{3, 15, 1994});
  EXPECT_EQ(RowText(18, 15, 65), std::string(17, ' ') + "March 15, 1994" + std::string(20, ' '));
  EXPECT_EQ(AttrAt(15, 18), 0x70);  // the light bar
  EXPECT_EQ(AttrAt(14, 18), 0x00);
}

}  // namespace
