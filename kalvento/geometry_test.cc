#include "kalvento/geometry.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "tests/kit.h"

namespace {

// One call sequence of BoxSizes and the geometry it must leave.
struct SizesCase {
  const char* name;
  PageKind kind;
  int16_t rows, columns, lines;
  int16_t pageChars, left, right, top, bottom, colsPerDay;
  // More than one call shows how the raised TopMargin feeds back: from 3 it goes to 4, then 5, and
  // stays there, because by the third call no pair of spare lines is left to share.
  int calls;  // successive calls with the same arguments
  // Expected globals after the last call; boxLines and the margins count lines, except margin,
  // which is the left indent in characters.
  int16_t printChars, boxWidth, margin, topLines, boxLines, bottomMargin, topMargin;
};

// Shows a case by its name in the test listing.
void PrintTo(const SizesCase& c, std::ostream* os) { *os << c.name; }

// WeeklyTwoColumns traced: (66 - 4) / 7 gives bands of 8 lines and leaves 6 below. One of these
// makes the title block 5, and 5 / 2 = 2 move to the top, so 3 stay at the bottom.
const SizesCase kSizes[] = {
    {"Monthly7Columns", PageKind::Monthly, 5, 7, 66, 80, 0, 0, 0, 0, 0, 1, 78, 11, 1, 6, 12, 0, 0},
    {"Monthly5Columns", PageKind::Monthly, 5, 5, 66, 80, 0, 0, 0, 0, 0, 1, 76, 15, 2, 6, 12, 0, 0},
    {"MarginsNarrowThePage", PageKind::Specified, 2, 7, 30, 80, 5, 3, 0, 0, 0, 1, 72, 10, 5, 6, 12, 0, 0},
    {"WeeklyTwoColumns", PageKind::Weekly, 7, 1, 66, 80, 0, 0, 0, 0, 2, 1, 80, 60, 0, 5, 8, 3, 2},
    {"WeeklyThreeColumns", PageKind::Weekly, 7, 1, 66, 80, 0, 0, 0, 0, 3, 1, 80, 60, 0, 5, 8, 3, 2},
    {"WeeklySevenColumns", PageKind::Weekly, 7, 1, 66, 80, 0, 0, 0, 0, 7, 1, 76, 56, 2, 5, 8, 3, 2},
    {"SixRowsNoSpareLines", PageKind::Monthly, 6, 7, 66, 80, 0, 0, 3, 3, 0, 1, 78, 11, 1, 6, 9, 3, 3},
    {"CentringFirstCall", PageKind::Monthly, 5, 7, 66, 80, 0, 0, 3, 3, 0, 1, 78, 11, 1, 7, 10, 5, 4},
    {"CentringSecondCall", PageKind::Monthly, 5, 7, 66, 80, 0, 0, 3, 3, 0, 2, 78, 11, 1, 7, 10, 4, 5},
    {"CentringThirdCall", PageKind::Monthly, 5, 7, 66, 80, 0, 0, 3, 3, 0, 3, 78, 11, 1, 7, 10, 4, 5},
    {"DayNoSpareLines", PageKind::Day, 1, 1, 66, 80, 0, 0, 0, 0, 0, 1, 80, 79, 0, 6, 60, 0, 0},
    {"OneSpareLineGoesToTitles", PageKind::Monthly, 5, 7, 67, 80, 0, 0, 0, 0, 0, 1, 78, 11, 1, 7, 12, 0, 0},
};

class BoxSizesTest : public kit::RunTest, public testing::WithParamInterface<SizesCase> {};

TEST_P(BoxSizesTest, SetsGeometryAndKeepsTheLineBudget) {
  const SizesCase& c = GetParam();
  spec_.PageChars_i = c.pageChars;
  spec_.LeftMargin = c.left;
  spec_.RightMargin = c.right;
  spec_.BotMargin = c.bottom;
  spec_.ColsPerDay_i = c.colsPerDay;
  // Each call starts from the top margin the one before left, as the page
  // loop carries it.
  geometry::Page g{.topMargin = c.top};
  for (int i = 0; i < c.calls; ++i) {
    g = geometry::BoxSizes(spec_, c.kind, c.rows, c.columns, c.lines, g.topMargin);
    EXPECT_EQ(g.topMargin + g.topLines + g.boxLines * c.rows + g.bottomMargin, c.lines)
        << "call " << i + 1;
  }
  EXPECT_EQ(g.printChars, c.printChars);
  EXPECT_EQ(g.boxWidth, c.boxWidth);
  EXPECT_EQ(g.margin, c.margin);
  EXPECT_EQ(g.topLines, c.topLines);
  EXPECT_EQ(g.boxLines, c.boxLines);
  EXPECT_EQ(g.bottomMargin, c.bottomMargin);
  EXPECT_EQ(g.topMargin, c.topMargin);
}

INSTANTIATE_TEST_SUITE_P(Cases, BoxSizesTest, testing::ValuesIn(kSizes),
                         [](const auto& test) { return std::string(test.param.name); });

// Frame lines of up to 255 characters make a page, one more is a range
// check, for every kind: the left margin, the centring indent and the
// frame; the right margin is no part of them. The title lines, centred
// over the printed width, may be one blank longer (monthly at 258, weekly
// at 256), which the writer cuts.
class BoxSizesWide : public kit::RunTest {};

TEST_F(BoxSizesWide, FrameLinesOfAtMost255Characters) {
  struct Case {
    PageKind kind;
    int16_t rows, columns, pageChars, left, right, colsPerDay;
    int line;
  } cases[] = {
      {PageKind::Monthly, 5, 7, 256, 0, 0, 1, 254},
      {PageKind::Monthly, 5, 7, 257, 0, 0, 1, 255},
      {PageKind::Monthly, 5, 7, 258, 0, 0, 1, 255},
      {PageKind::Monthly, 5, 7, 259, 0, 0, 1, 256},
      {PageKind::Monthly, 5, 7, 257, 1, 0, 1, 255},
      {PageKind::Monthly, 5, 7, 258, 1, 0, 1, 256},
      {PageKind::Monthly, 5, 7, 261, 0, 3, 1, 255},
      {PageKind::Monthly, 5, 7, 262, 0, 3, 1, 256},
      {PageKind::Specified, 2, 7, 256, 0, 0, 1, 254},
      {PageKind::Specified, 2, 7, 258, 0, 0, 1, 255},
      {PageKind::Specified, 2, 7, 259, 0, 0, 1, 256},
      {PageKind::Day, 1, 1, 255, 0, 0, 1, 255},
      {PageKind::Day, 1, 1, 256, 0, 0, 1, 256},
      {PageKind::Day, 1, 1, 265, 10, 10, 1, 255},
      {PageKind::Day, 1, 1, 266, 10, 10, 1, 256},
      {PageKind::Weekly, 7, 1, 255, 0, 0, 2, 255},
      {PageKind::Weekly, 7, 1, 256, 0, 0, 2, 255},
      {PageKind::Weekly, 7, 1, 257, 0, 0, 2, 257},
      {PageKind::Weekly, 7, 1, 257, 0, 1, 2, 255},
      {PageKind::Weekly, 7, 1, 256, 1, 0, 2, 256},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.kind)) + " " + std::to_string(c.pageChars) +
                 " " + std::to_string(c.left) + "/" + std::to_string(c.right));
    Restart();
    spec_.PageChars_i = c.pageChars;
    spec_.LeftMargin = c.left;
    spec_.RightMargin = c.right;
    spec_.ColsPerDay_i = c.colsPerDay;
    int code = kit::FailureOf([&] { geometry::BoxSizes(spec_, c.kind, c.rows, c.columns, 66, 0); });
    EXPECT_EQ(geometry::FrameLineChars(geometry::Measure(spec_, c.kind, c.rows, c.columns, 66, 0)),
              c.line);
    EXPECT_EQ(code, c.line <= 255 ? -1 : failure::RangeCheck);
  }
}

}  // namespace
