/*
 * Checks the text screen by making drawing calls and then reading the cells of fw::Display and the
 * cursor and attribute getters. The column c of row r, both from 1, is cell (r - 1) * 80 + c - 1,
 * which holds as long as the screen keeps its 80 by 25 start size. Window, colours, cursor and
 * cells are shared by the whole process, so the fixture resets them before each test.
 */
#include "screen/fwrite.h"

#include <string>

#include <gtest/gtest.h>

#include "tests/screen/kit.h"

namespace {

using kit::AttrAt;
using kit::RowText;

struct FwTest : ::testing::Test {
  void SetUp() override { fw::Reset(); }
};

TEST_F(FwTest, StartsBlankLightGreyOnBlack) {
  EXPECT_EQ(fw::Display[0], 0x0720);
  EXPECT_EQ(fw::Display[1999], 0x0720);
  EXPECT_TRUE(fw::CursorVisible());
}

TEST_F(FwTest, FastWriteCellsAndRunOn) {
  fw::FastWrite("", 1, 1, 0x1E);
  EXPECT_EQ(fw::Display[0], 0x0720);
  fw::FastWrite("AB", 80, 1, 0x1E);
  EXPECT_EQ(fw::Display[79], 0x1E41);
  EXPECT_EQ(fw::Display[80], 0x1E42);  // column 1 of row 2
  // Characters above 7Fh must not be sign-extended: C9h widened to FFC9h would overwrite the
  // attribute 4Fh in the high byte.
  fw::FastWrite("\xC9\xCD", 3, 5, 0x4F);
  EXPECT_EQ(fw::Display[4 * 80 + 2], 0x4FC9);
  EXPECT_EQ(fw::Display[4 * 80 + 3], 0x4FCD);
  EXPECT_EQ(fw::CursorCol(), 1);  // cursor not moved
  EXPECT_EQ(fw::CursorRow(), 1);
}

TEST_F(FwTest, FastWriteStopsAtTheLastCell) {
  // Column 79 of row 25 is cell 24 * 80 + 78 = 1998, so Z would fall on cell 2000, one past the
  // end.
  fw::FastWrite("XYZ", 79, 25, 0x70);
  EXPECT_EQ(fw::Display[1998], 0x7058);
  EXPECT_EQ(fw::Display[1999], 0x7059);
  fw::FastWrite("Q", 1, 26, 0x70);  // past the screen: nothing
  fw::FastWrite("Q", 0, 1, 0x70);   // caller error: nothing
  fw::FastWrite("Q", 1, 0, 0x70);
  EXPECT_EQ(fw::Display[0], 0x0720);
}

TEST_F(FwTest, ColoursMakeTheAttribute) {
  fw::TextBackground(3);
  fw::TextColor(14);
  EXPECT_EQ(fw::TextAttr(), 0x3E);
  fw::TextColor(14 + 128);
  EXPECT_EQ(fw::TextAttr(), 0xBE);
  // A new background replaces bits 4 to 6 only: BEh becomes 9Eh, with blink and foreground 14
  // kept.
  fw::TextBackground(1);
  EXPECT_EQ(fw::TextAttr(), 0x9E);
}

TEST_F(FwTest, WindowClrScrWriteLn) {
  fw::TextBackground(1);
  fw::Window(1, 1, 80, 25);
  fw::ClrScr();
  fw::TextBackground(3);
  fw::TextColor(0);
  // Six columns by three rows; the row checks below read one column more on each side to catch
  // spilling.
  fw::Window(5, 7, 10, 9);
  fw::ClrScr();
  EXPECT_EQ(AttrAt(4, 7), 0x17);
  EXPECT_EQ(AttrAt(5, 7), 0x30);
  EXPECT_EQ(AttrAt(10, 9), 0x30);
  EXPECT_EQ(AttrAt(11, 9), 0x17);
  fw::WriteLn("ab");
  fw::Write("cdefghij");  // wraps inside the window
  EXPECT_EQ(RowText(7, 4, 11), " ab     ");
  EXPECT_EQ(RowText(8, 4, 11), " cdefgh ");
  EXPECT_EQ(RowText(9, 4, 11), " ij     ");
  EXPECT_EQ(fw::WhereX(), 3);
  EXPECT_EQ(fw::WhereY(), 3);
  // The k lands in column 3 of the last row, and the line move then scrolls "ab" out.
  fw::WriteLn("k");  // at the bottom: the window scrolls up
  EXPECT_EQ(RowText(7, 5, 10), "cdefgh");
  EXPECT_EQ(RowText(8, 5, 10), "ijk   ");
  EXPECT_EQ(RowText(9, 5, 10), "      ");
  EXPECT_EQ(fw::WhereX(), 1);
  EXPECT_EQ(fw::WhereY(), 3);
  EXPECT_EQ(RowText(6, 5, 10), std::string(6, ' '));  // outside untouched
}

TEST_F(FwTest, GotoXYAndClrEolAreWindowRelative) {
  fw::FastWrite(std::string(80, 'x'), 1, 18, 0x07);
  fw::TextBackground(3);
  // The window is 51 columns wide, so its column 10 is screen column 15 + 9 = 24, and 52 is the
  // first column outside.
  fw::Window(15, 18, 65, 18);
  fw::GotoXY(10, 1);
  EXPECT_EQ(fw::CursorCol(), 24);
  fw::GotoXY(52, 1);  // outside the window: ignored
  EXPECT_EQ(fw::WhereX(), 10);
  fw::ClrEol();
  // Columns 24 to 65 are blanked, 42 in all; the x's on both sides stay.
  EXPECT_EQ(RowText(18), std::string(23, 'x') + std::string(42, ' ') + std::string(15, 'x'));
  EXPECT_EQ(AttrAt(24, 18), 0x37);
  EXPECT_EQ(AttrAt(23, 18), 0x07);
}

TEST_F(FwTest, InvalidWindowIsIgnored) {
  fw::Window(5, 5, 10, 10);
  fw::Window(0, 1, 80, 25);
  fw::Window(10, 1, 5, 25);
  fw::Window(1, 1, 81, 25);
  EXPECT_EQ(fw::CursorCol(), 5);
  // The window 5..10 must still be in force: its column 6 is screen column 10.
  fw::GotoXY(6, 6);
  EXPECT_EQ(fw::CursorCol(), 10);
  EXPECT_EQ(fw::CursorRow(), 10);
}

TEST_F(FwTest, CursorShape) {
  fw::SetCursorVisible(false);
  EXPECT_FALSE(fw::CursorVisible());
  fw::SetCursorVisible(true);
  EXPECT_TRUE(fw::CursorVisible());
}

}  // namespace
