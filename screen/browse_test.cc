/*
 * Runs the line index over generated files, and the whole browser with the terminal suppressed.
 * The index checks go through BuildIndex, GoToLine and LineAt and compare the lines read back with
 * the text they were generated from. The browser checks read the characters, attributes and cursor
 * state left on the process-wide screen after Browser returns, so the fixture resets that screen
 * before each run.
 */
#include "screen/browse.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/failure.h"
#include "screen/fwrite.h"
#include "screen/terminal.h"
#include "tests/screen/kit.h"
#include "units/pagekit.h"

namespace {

// The text of line n (from 0) of the test files; line 7 is the longest.
std::string LineText(int n) {
  std::string s = "line " + std::to_string(n) + std::string(n % 7, '.');
  return n == 7 ? s + std::string(300, 'x') : s;
}

std::string MakeFile(int lines) {
  std::string path = kit::TempDir() + "cal.sc", text;
  for (int n = 0; n < lines; ++n) text += LineText(n) + "\r\n";
  kit::WriteFile(path, text);
  return path;
}

// The index of files around the compaction points: its shape, every line
// reached through it with one seek and fewer than step reads, and the
// number of the line at each line's offset.
TEST(BrowseIndex, ShapeAndEveryLineReached) {
  // When entry 2048 is filled, the index keeps every second entry and doubles its step: 2048 lines
  // leave 1024 entries at step 2, and one more line adds the 1025th. 100000 lines pass six
  // doublings, the last at 65536, and 100000 / 64 rounds up to 1563.
  struct Case {
    int lines, step, used;
  } cases[] = {{0, 1, 0}, {1, 1, 1}, {2047, 1, 2047}, {2048, 2, 1024}, {2049, 2, 1025},
               {100000, 64, 1563}};
  for (const Case& c : cases) {
    textloc::TextFile f;
    textloc::Open(f, MakeFile(c.lines));
    browse::LineIndex index;
    browse::BuildIndex(f, index);
    EXPECT_EQ(index.lines, c.lines);
    EXPECT_EQ(index.step, c.step) << c.lines;
    EXPECT_EQ(index.used, c.used) << c.lines;
    EXPECT_EQ(index.longest, c.lines > 7 ? 255 : c.lines == 0 ? 0 : LineText(c.lines - 1).size());
    std::string line;
    for (int n = c.lines - 1; n >= 0; --n) {
      long seeks = f.Seeks;
      browse::GoToLine(f, index, n);
      ASSERT_LE(f.Seeks - seeks, 1);
      // Must be taken before ReadLine moves the file on.
      int32_t start = textloc::TFilePos(f);
      textloc::ReadLine(f, line);
      ASSERT_EQ(line, LineText(n).substr(0, 255)) << c.lines << " line " << n;
      ASSERT_EQ(browse::LineAt(f, index, start), n) << c.lines;
    }
    textloc::Close(f);
  }
  EXPECT_EQ(sizeof(browse::LineIndex::entry), 8192u);
}

TEST(BrowseAttributes, ColourOnlyForExactlyColor) {
  browse::Attributes c = browse::AttributesFor("Color");
  EXPECT_EQ(std::vector<int>({c.text, c.title, c.keys, c.values, c.prompt, c.box, c.alert, c.input}),
            std::vector<int>({0x1E, 0x30, 0x3F, 0x3E, 0x3F, 0x2F, 0x4F, 0x30}));
  for (const char* mono : {"color", "Mono", ""}) {
    browse::Attributes m = browse::AttributesFor(mono);
    EXPECT_EQ(std::vector<int>({m.text, m.title, m.keys, m.values, m.prompt, m.box, m.alert, m.input}),
              std::vector<int>({0x0F, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70, 0x70}));
  }
}

struct BrowserTest : ::testing::Test {
  void SetUp() override {
    terminal::Suppress();
    fw::Reset();
  }
};

// Without a terminal every key read is Esc: the frame, the message box
// (passed over at once), then the leaving box, and the browser returns.
TEST_F(BrowserTest, WithoutTerminalLeavesAtOnceOverTheFrame) {
  textloc::TextFile f;
  f.Name = MakeFile(30);
  // The first Esc ends the wait at the message box and the second leaves, so the checks below see
  // the "Returning" box drawn over it.
  EXPECT_TRUE(browse::Browser(f, "Color", "Printer not ready"));
  textloc::Close(f);
  EXPECT_EQ(kit::RowText(1), std::string(31, ' ') + "Kalvento Calendar" + std::string(32, ' '));
  EXPECT_EQ(kit::RowText(25),
            " Keys: \x18\x19\x1B\x1A  PgUp  PgDn  F1=Help  Esc=Exit" + std::string(10, ' ') +
                "Line # Top     Col #  1     ");
  EXPECT_EQ(kit::RowText(2), LineText(0) + std::string(80 - LineText(0).size(), ' '));
  EXPECT_EQ(kit::RowText(24).substr(0, 8), "line 22.");
  using namespace pagekit;
  const std::string line(46, DoubleHorizontal);
  EXPECT_EQ(kit::RowText(15, 15, 64), " " + (DoubleDownRight + line) + DoubleDownLeft + " ");
  EXPECT_EQ(kit::RowText(16, 16, 17), DoubleVertical + std::string(" "));
  // The nine letters are centred on column 39, from 39 - 4 = 35; the dots follow at 44.
  EXPECT_EQ(kit::RowText(16, 35, 46), "Returning...");
  EXPECT_EQ(kit::RowText(18, 15, 64), " " + (DoubleUpRight + line) + DoubleUpLeft + " ");
  // The dots at column 44 add the blink bit to the box attribute: 0x2F | 0x80 = 0xAF.
  struct At {
    int col, row, attr;
  } attrs[] = {{1, 1, 0x30}, {1, 2, 0x1E}, {1, 25, 0x3F}, {53, 25, 0x3F}, {60, 25, 0x3E},
               {68, 25, 0x3F}, {75, 25, 0x3E}, {15, 16, 0x2F}, {43, 16, 0x2F}, {44, 16, 0xAF}};
  for (const At& a : attrs) EXPECT_EQ(kit::AttrAt(a.col, a.row), a.attr) << a.col << "," << a.row;
  EXPECT_FALSE(fw::CursorVisible());
}

TEST_F(BrowserTest, MissingFileEndsTheRun) {
  textloc::TextFile f;
  f.Name = kit::TempDir() + "none.sc";
  // Browser checks the result of opening before it builds the index.
  EXPECT_EQ(kit::FailureOf([&] { browse::Browser(f, "Color", ""); }), failure::FileNotFound);
}

}  // namespace
