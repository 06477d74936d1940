/*
 * Checks the calendar page renderer by comparing the lines it writes with expected text, and
 * checks that impossible layouts end with the expected failure code. The tests fill `cells_`, Read
 * turns them into a page, DrawMonthly writes that page to the plain and print files, and the files
 * are closed and read back as lines. Hand-built geometries pin down single pages, and a table of
 * boundary cases covers the sizing, date and drawing calls. A seeded random sweep then chains
 * pages as a full run does and checks each one against weekday arithmetic of its own.
 */
#include "kalvento/monthly.h"

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <set>

#include "kalvento/geometry.h"
#include "kalvento/grid.h"
#include "kalvento/pageloop.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"
#include "units/format.h"
#include "units/outfile.h"
#include "units/pagekit.h"

namespace {

using kit::Lines;

using namespace pagekit;

// The page that the grid left in `cells`, as the page loop reads it.
walk::Page Read(const RunSpec& spec, RunTables& tables, const CellAry& cells, BoxKind kind,
                int16_t rows, int16_t columns, const std::string& title) {
  walk::Page page;
  pageloop::Room room;
  pageloop::ReadPage(spec, tables, cells, ToPageKind(kind), rows, columns, title, page, room);
  return page;
}

// Frame characters as strings, to build expected lines from.
const std::string D(1, DoubleHorizontal), V(1, Vertical), VV(1, DoubleVertical);

std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

// A page drawn into calendar files in a fresh directory, with a started
// engine, English names and recognisable bold codes.
class MonthlyTest : public kit::RunTest {
 protected:
  MonthlyTest() : RunTest({.engine = true, .englishNames = true, .outputs = true}) {}
  void SetUp() override {
    RunTest::SetUp();
    spec_.BoldOn_a = "<B>";
    spec_.BoldOff_a = "</B>";
    // Weekdays count from 1 for Sunday, so boxes run Sunday to Saturday unless a test changes
    // this.
    spec_.FirstDOW_i = 1;
    spec_.DaysPerWeek_i = 7;
    spec_.DateAlign_r = format::Align::Left;
  }
  // The plain and print lines written so far.
  std::vector<std::string> Plain() { return Written(tables_.files.Calendar_f); }
  std::vector<std::string> Print() { return Written(tables_.files.CalendarP_f); }
  // Closes the file before reading it back, so a test may ask for its lines only after the last
  // page is drawn.
  std::vector<std::string> Written(OutFile& f) {
    outfile::Close(f);
    return Lines(kit::ReadFile(f.Name));
  }
};

// The frame is 3 * 8 + 1 = 25 characters behind a margin of 1. The page has 10 lines: the 6 top
// lines, of which the last three are rule, weekday header and rule, then a row of 4 made of the
// day numbers, two text lines and the closing rule. That is why the frame starts at index 3.
TEST_F(MonthlyTest, SpecifiedWeekOfThreeBoxes) {
  spec_.Border_r = BorderLine::Single;
  const geometry::Page page{.boxWidth = 8, .boxLines = 4, .topLines = 6, .printChars = 25, .margin = 1};
  // The boxes hold 9 to 11 January, so the entry of the 10th shows in the second box and the one
  // of the 12th must not show at all.
  OpenDataTable(1, "in3", "Date:D,Text:A20\n1994-01-10,Staff\n1994-01-12,Later\n");
  for (int16_t i = 1; i <= 3; ++i) cells_[i] = {{1, int16_t(8 + i), 1994}, true, false};
  monthly::DrawMonthly(spec_, Read(spec_, tables_, cells_, BoxKind::Specified, 1, 3, "Week 2"),
                       page, spec_.Indent_a, tables_.files, tables_.Overflow_r);
  std::vector<std::string> plain = Plain(), print = Print();
  std::vector<std::string> frame(plain.begin() + 3, plain.end());
  std::vector<std::string> want = {
      " " + RuleLine(DownRight, Horizontal, 7, 3, DownHorizontal, DownLeft),
      " " + V + "Sunday " + V + "Monday " + V + "Tuesday" + V,
      " " + RuleLine(VerticalRight, Horizontal, 7, 3, Cross, VerticalLeft),
      " " + V + " 9     " + V + " 10    " + V + " 11    " + V,
      " " + V + "       " + V + "Staff  " + V + "       " + V,
      " " + V + "       " + V + "       " + V + "       " + V,
      " " + RuleLine(UpRight, Horizontal, 7, 3, UpHorizontal, UpLeft),
  };
  EXPECT_EQ(frame, want);
  // From here on the print lines are indexed by the plain file's numbering, which holds only while
  // both files have the same number of lines.
  ASSERT_EQ(print.size(), plain.size());
  EXPECT_EQ(print[4], " " + V + "<B>Sunday </B>" + V + "<B>Monday </B>" + V + "<B>Tuesday</B>" + V);
  EXPECT_EQ(print[6], " " + V + "<B> 9     </B>" + V + "<B> 10    </B>" + V + "<B> 11    </B>" + V);
  for (size_t i : {3u, 5u, 7u, 8u, 9u}) EXPECT_EQ(print[i], plain[i]) << "line " << i;
}

// A Day page has no day-number line: its 3 box lines are two text lines and the closing rule,
// which gives 6 + 3 = 9 lines in all. 5 January 1994 is a Wednesday, so a header taken from the
// first weekday, here Monday, would fail.
TEST_F(MonthlyTest, DayPageWithDoubleBorder) {
  spec_.Border_r = BorderLine::Double;
  spec_.FirstDOW_i = 2;  // the header names the box's own weekday
  const geometry::Page page{.boxWidth = 12, .boxLines = 3, .topLines = 6, .printChars = 13};
  cells_[1] = {{1, 5, 1994}, true, false};
  monthly::DrawMonthly(spec_, Read(spec_, tables_, cells_, BoxKind::Day, 1, 1, "January 5, 1994"),
                       page, spec_.Indent_a, tables_.files, tables_.Overflow_r);
  std::vector<std::string> plain = Plain(), print = Print();
  std::vector<std::string> frame(plain.begin() + 3, plain.end());
  std::vector<std::string> want = {
      DoubleDownRight + Times(D, 11) + DoubleDownLeft,
      VV + " Wednesday " + VV,
      DoubleVerticalRight + Times(D, 11) + DoubleVerticalLeft,
      VV + std::string(11, ' ') + VV,
      VV + std::string(11, ' ') + VV,
      DoubleUpRight + Times(D, 11) + DoubleUpLeft,
  };
  EXPECT_EQ(frame, want);
  ASSERT_EQ(print.size(), 9u);
  EXPECT_EQ(print[4], VV + "<B> Wednesday </B>" + VV);
}

// A cell with day 0 has no number, so its 7 characters are all shade and carry no bold codes. The
// shaded 12th keeps " 12 " readable behind 3 shade characters, and the unshaded 13th is padded
// with blanks to the same width.
TEST_F(MonthlyTest, DayNumbersOfShadedAndEmptyBoxes) {
  spec_.Border_r = BorderLine::Single;
  const geometry::Page page{.boxWidth = 8, .boxLines = 2, .topLines = 6, .printChars = 25};
  spec_.DateAlign_r = format::Align::Right;
  cells_[1] = {{12, 0, 1993}, false, true};
  cells_[2] = {{1, 12, 1994}, false, true};
  cells_[3] = {{1, 13, 1994}, true, false};
  monthly::DrawMonthly(spec_, Read(spec_, tables_, cells_, BoxKind::Monthly, 1, 3, "January 1994"),
                       page, spec_.Indent_a, tables_.files, tables_.Overflow_r);
  std::vector<std::string> plain = Plain(), print = Print();
  const std::string shade(1, Shade);
  EXPECT_EQ(plain[6], V + Times(shade, 7) + V + Times(shade, 3) + " 12 " + V + "    13 " + V);
  EXPECT_EQ(print[6], V + Times(shade, 7) + V + "<B>" + Times(shade, 3) + " 12 </B>" + V +
                          "<B>    13 </B>" + V);
  EXPECT_EQ(plain.size(), 8u);  // no text lines in the box
}

// The same kinds of cell as in the shading test, but with the month name on: the box of day 0
// stays blank, and the 12th fills its 7 characters as " Jan 12".
TEST_F(MonthlyTest, WithMonthShowsTheShortNameAndNoShade) {
  spec_.Border_r = BorderLine::Single;
  spec_.WithMonth_l = true;
  const geometry::Page page{.boxWidth = 8, .boxLines = 2, .topLines = 6, .printChars = 17};
  cells_[1] = {{12, 0, 1993}, false, true};
  cells_[2] = {{1, 12, 1994}, false, true};
  monthly::DrawMonthly(spec_, Read(spec_, tables_, cells_, BoxKind::Monthly, 1, 2, "January 1994"),
                       page, spec_.Indent_a, tables_.files, tables_.Overflow_r);
  EXPECT_EQ(Plain()[6], V + "       " + V + " Jan 12" + V);
}

TEST_F(MonthlyTest, WideIndentsAreDroppedForTheRun) {
  spec_.Border_r = BorderLine::Single;
  // text width 7: an indent may have 4 characters
  const geometry::Page page{.boxWidth = 8, .boxLines = 2, .topLines = 6, .printChars = 9};
  cells_[1] = {{1, 2, 1994}, false, false};
  spec_.Indent_a[1] = "    ";
  spec_.Indent_a[2] = "     ";
  spec_.Indent_a[3] = "          ";  // beyond DataTables_i: left alone
  spec_.DataTables_i = 2;
  // The indents go in as `spec_.Indent_a` itself, so a dropped one is gone from the settings of
  // later pages too, which the checks below rely on.
  monthly::DrawMonthly(spec_, Read(spec_, tables_, cells_, BoxKind::Specified, 1, 1, "x"), page,
                       spec_.Indent_a, tables_.files, tables_.Overflow_r);
  EXPECT_EQ(spec_.Indent_a[1], "    ");
  EXPECT_EQ(spec_.Indent_a[2], "");
  EXPECT_EQ(spec_.Indent_a[3], "          ");
}

// Settings that cannot make a page and the failure code that refuses them
// (Passes: accepted, the boundary case).
constexpr int Passes = -1;
// `run` receives the test's own settings, may change them, and makes the one call under test;
// `code` is the failure expected from it, or Passes.
struct RefusalCase {
  const char* name;
  std::function<void(RunSpec&)> run;
  int code;
};

// Shows a case by its name in the test listing.
void PrintTo(const RefusalCase& c, std::ostream* os) { *os << c.name; }

// Sets an 80 by 66 page without margins and calls BoxSizes.
std::function<void(RunSpec&)> Sizes(
    PageKind kind, int16_t rows, int16_t columns, int16_t lines,
    std::function<void(RunSpec&)> adjust = [](RunSpec&) {}) {
  // Captures by value because the closure is stored in `kRefusals` and runs long after this
  // function has returned. `adjust` comes after the defaults so that a case can override them.
  return [=](RunSpec& s) {
    s.PageChars_i = 80;
    s.ColsPerDay_i = 1;
    adjust(s);
    geometry::BoxSizes(s, kind, rows, columns, lines, s.TopMargin);
  };
}

// Calls MonthVars for January 1994 after `adjust`.
std::function<void(RunSpec&)> Month(
    BoxKind kind, int16_t rows, std::function<void(RunSpec&)> adjust = [](RunSpec&) {}) {
  return [=](RunSpec& s) {
    adjust(s);
    // MonthVars sets the row count through this argument on Monthly pages, so it needs a variable
    // of its own: the captured `rows` is const inside the lambda.
    int16_t r = rows;
    std::string title;
    DateRec next;
    RunTables none;
    CellAry cells;
    grid::MonthVars(s, none, cells, kind, {1, 1, 1994}, {12, 31, 1994}, true, 7, r, title, next);
  };
}

// Calls DrawMonthly on a valid 3-line box geometry changed by `adjust`.
std::function<void(RunSpec&)> Draw(
    BoxKind kind, int16_t rows, int16_t columns,
    std::function<void(geometry::Page&)> adjust = [](geometry::Page&) {}) {
  return [=](RunSpec& s) {
    // 7 boxes of 8 characters and the left rule make the 57 printed characters.
    geometry::Page page{.boxWidth = 8, .boxLines = 3, .topLines = 6, .printChars = 57};
    CellAry cells;
    // The same valid date in each cell leaves only the geometry and the row and column counts to
    // decide whether a case is refused.
    for (CellRec& cell : cells) cell = {{1, 5, 1994}, true, false};
    adjust(page);
    RunTables none;
    monthly::DrawMonthly(s, Read(s, none, cells, kind, rows, columns, "t"), page, s.Indent_a,
                         none.files, none.Overflow_r);
  };
}

// Many cases come in pairs around a limit. Seven columns need 1 + 7 * 2 = 15 characters, one of
// text and one rule each, so 14 is refused. Six Monthly rows need 6 + 6 * 2 = 18 lines, so 17 is
// refused, while a Day page manages with 6 + 1 = 7. In BoxSizes, zero rows, columns or columns per
// day end in 200 and negative ones in 201.
const RefusalCase kRefusals[] = {
    {"NoColumns", Sizes(PageKind::Monthly, 5, 0, 66), 200},
    {"NegativeColumns", Sizes(PageKind::Monthly, 5, -1, 66), 201},
    {"NoRows", Sizes(PageKind::Monthly, 0, 7, 66), 200},
    {"NegativeRows", Sizes(PageKind::Specified, -2, 7, 66), 201},
    {"NoColumnsPerDay", Sizes(PageKind::Weekly, 7, 1, 66, [](RunSpec& s) { s.ColsPerDay_i = 0; }),
     200},
    {"NegativeColumnsPerDay",
     Sizes(PageKind::Weekly, 7, 1, 66, [](RunSpec& s) { s.ColsPerDay_i = -2; }), 201},
    {"BoxWithoutText", Sizes(PageKind::Monthly, 5, 7, 66, [](RunSpec& s) { s.PageChars_i = 14; }),
     201},
    {"BoxOfOneCharacter",
     Sizes(PageKind::Monthly, 5, 7, 66, [](RunSpec& s) { s.PageChars_i = 15; }), Passes},
    {"WeeklyColumnsWithoutText",
     Sizes(PageKind::Weekly, 7, 1, 66,
           [](RunSpec& s) {
             // With four columns a day, 26 characters are just too few; the next case passes with
             // 27.
             s.PageChars_i = 26;
             s.ColsPerDay_i = 4;
           }),
     201},
    {"WeeklyColumnsOfOneCharacter",
     Sizes(PageKind::Weekly, 7, 1, 66,
           [](RunSpec& s) {
             s.PageChars_i = 27;
             s.ColsPerDay_i = 4;
           }),
     Passes},
    {"NoPrintedWidth",
     Sizes(PageKind::Day, 1, 1, 66,
           [](RunSpec& s) {
             // The two margins add up to the full 80 characters, which leaves a printed width of
             // 0.
             s.LeftMargin = 50;
             s.RightMargin = 30;
           }),
     201},
    {"NegativeMargin", Sizes(PageKind::Monthly, 5, 7, 66, [](RunSpec& s) { s.TopMargin = -1; }),
     201},
    {"RowTooShort", Sizes(PageKind::Monthly, 6, 7, 17), 201},
    {"RowJustTallEnough", Sizes(PageKind::Monthly, 6, 7, 18), Passes},
    {"DayTooShort", Sizes(PageKind::Day, 1, 1, 6), 201},
    {"DayOfOneLine", Sizes(PageKind::Day, 1, 1, 7), Passes},
    {"DayOfMaxLines", Sizes(PageKind::Day, 1, 1, 262), Passes},
    {"DayBeyondMaxLines", Sizes(PageKind::Day, 1, 1, 263), 201},
    {"WeeklyBeyondMaxLines",
     Sizes(PageKind::Weekly, 1, 1, 133, [](RunSpec& s) { s.ColsPerDay_i = 2; }), 201},
    {"WeeklyBandWithoutText", Sizes(PageKind::Weekly, 7, 1, 11), 201},
    {"WeeklyBandOfOneLine", Sizes(PageKind::Weekly, 7, 1, 18), Passes},
    {"WeeklyOfMaxLines", Sizes(PageKind::Weekly, 1, 1, 132, [](RunSpec& s) { s.ColsPerDay_i = 2; }),
     Passes},
    {"NegativePageLength", Sizes(PageKind::Monthly, 5, 7, -66), 201},
    {"NineWeeksPerPage", Month(BoxKind::Specified, 9), 201},
    {"EightWeeksPerPage", Month(BoxKind::Specified, 8), Passes},
    {"NoWeeksPerPage", Month(BoxKind::Specified, 0), 200},
    {"NoDaysPerWeek", Month(BoxKind::Day, 1, [](RunSpec& s) { s.DaysPerWeek_i = 0; }), 201},
    {"EightDaysPerWeek", Month(BoxKind::Monthly, 0, [](RunSpec& s) { s.DaysPerWeek_i = 8; }), 201},
    {"FirstWeekdayZero", Month(BoxKind::Monthly, 0, [](RunSpec& s) { s.FirstDOW_i = 0; }), 201},
    {"FirstWeekdayEight", Month(BoxKind::Monthly, 0, [](RunSpec& s) { s.FirstDOW_i = 8; }), 201},
    {"WeekWithoutDays",
     [](RunSpec& s) {
       // Calls WeekVars directly, since the Month helper reaches only MonthVars.
       s.DaysPerWeek_i = 0;
       std::string title;
       DateRec next;
       RunTables none;
       CellAry cells;
       grid::WeekVars(s, none, cells, {1, 1, 1994}, {12, 31, 1994}, 1, 0, title, next);
     },
     201},
    {"DrawBoxWithoutText", Draw(BoxKind::Monthly, 1, 7, [](geometry::Page& g) { g.boxWidth = 1; }),
     201},
    {"DrawRowTooShort", Draw(BoxKind::Monthly, 1, 7, [](geometry::Page& g) { g.boxLines = 1; }),
     201},
    {"DrawDayOfOneLine", Draw(BoxKind::Day, 1, 1, [](geometry::Page& g) { g.boxLines = 1; }),
     Passes},
    {"DrawBeyondMaxLines",
     Draw(BoxKind::Specified, 1, 7, [](geometry::Page& g) { g.boxLines = 258; }), 201},
    {"DrawNineRows", Draw(BoxKind::Specified, 9, 7), 201},
    {"DrawEightColumns", Draw(BoxKind::Specified, 1, 8), 201},
    {"DrawNoRows", Draw(BoxKind::Specified, 0, 7), 201},
};

// Each case runs in a fixture of its own, so settings changed by one case do not reach the next.
class RefusalTest : public MonthlyTest, public testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusalTest, EndsTheRunWithItsFailureCode) {
  // An accepted call is expected to yield Passes, so boundary cases that succeed and cases that
  // are refused share this one comparison.
  EXPECT_EQ(kit::FailureOf([&] { GetParam().run(spec_); }), GetParam().code);
}

// The case name becomes part of the test name, and GoogleTest accepts only unique names of
// letters, digits and underscores there.
INSTANTIATE_TEST_SUITE_P(Cases, RefusalTest, testing::ValuesIn(kRefusals),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace

namespace {

// What a page of the sweep was laid out with.
struct PageShape {
  BoxKind kind;
  DateRec pageDate;
  // Lines are counted by `topMargin`, `topLines` and `boxLines`, characters by `margin`,
  // `boxWidth` and `printChars`. A box includes one rule each way: its text is `boxWidth` - 1
  // wide, and its last line is the rule below it.
  int16_t rows, columns, topMargin, topLines, boxLines, margin, boxWidth, printChars;
};

// Runs the pages of `spec` as the run driver does, from `first` until the next page
// would start after `last`; returns the shape of every page drawn.
std::vector<PageShape> RunPages(RunSpec& spec, RunTables& tables, CellAry& cells, BoxKind kind,
                                DateRec first, DateRec last) {
  std::vector<PageShape> pages;
  DateRec page = first;
  // On Monthly pages the 1 is only a starting value: MonthVars puts in the number of weeks that
  // the month needs.
  int16_t rows = kind == BoxKind::Specified ? spec.WeeksPerPage_i : 1;
  int16_t columns = kind == BoxKind::Day ? 1 : spec.DaysPerWeek_i;
  bool fit = kind != BoxKind::Specified;
  geometry::Page sizes;
  int16_t topMargin = spec.TopMargin;  // raised page by page, as the driver carries it
  // A Day page is 1 by 1 throughout, so one sizing before the loop serves the whole run. The other
  // kinds are sized inside the loop, after MonthVars has settled the rows.
  if (kind == BoxKind::Day)
    sizes = geometry::BoxSizes(spec, PageKind::Day, rows, columns, spec.PageLines_i, topMargin);
  do {
    // MonthVars moves `page` on to the start of the next page, so the date of the current one is
    // kept here for the checks.
    DateRec pageDate = page;
    std::string title;
    grid::MonthVars(spec, tables, cells, kind, pageDate, last, fit, columns, rows, title, page);
    if (kind != BoxKind::Day) {
      sizes =
          geometry::BoxSizes(spec, ToPageKind(kind), rows, columns, spec.PageLines_i, topMargin);
      // Feeds the margin back into the next BoxSizes call; without this each page would be sized
      // from the original margin.
      topMargin = sizes.topMargin;
    }
    // A page without a title is neither drawn nor listed. In a do-while loop `continue` goes on to
    // the condition, so the run still ends once the next page starts after `last`.
    if (title.empty()) continue;
    monthly::DrawMonthly(spec, Read(spec, tables, cells, kind, rows, columns, title), sizes,
                         spec.Indent_a, tables.files, tables.Overflow_r);
    pages.push_back({kind, pageDate, rows, columns, sizes.topMargin, sizes.topLines,
                     sizes.boxLines, sizes.margin, sizes.boxWidth, sizes.printChars});
  } while (!eng_vmt::DateAfter(last, page));
  return pages;
}

// The text of field `c` of a frame line (after the indent and the left rule).
std::string Field(const std::string& line, const PageShape& p, int c) {
  // Fields count from 1. With a margin of 1 and boxes of 8, field 2 starts at 1 + 1 + 8 = 10 and
  // is 7 long, just past the rule at 9. This works because each character of the page is one byte.
  return line.substr(p.margin + 1 + (c - 1) * p.boxWidth, p.boxWidth - 1);
}

// The day number shown in a day-number field; 0 when none.
int DayNumber(const std::string& field) {
  // Blanks and shade characters are passed over and the digits are joined, so the field must hold
  // no other digits than those of the day.
  int n = 0;
  for (char ch : field)
    if (ch >= '0' && ch <= '9') n = n * 10 + (ch - '0');
  return n;
}

// The full century rule matters for the swept years: 2000 is a leap year because it divides by
// 400.
bool Leap(int y) { return y % 4 == 0 && (y % 100 != 0 || y % 400 == 0); }

int MonthLength(int m, int y) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return len[m - 1] + (m == 2 && Leap(y));
}

// The weekday (1 Sunday ... 7 Saturday) of a date from 1990 on, counted in
// days from 1 January 1990, a Monday: a reference apart from the date code.
int CountedDow(int m, int d, int y) {
  long days = d - 1;
  for (int yy = 1990; yy < y; ++yy) days += Leap(yy) ? 366 : 365;
  for (int mm = 1; mm < m; ++mm) days += MonthLength(mm, y);
  // Day 0 is a Monday and must give 2, hence both additions. For 5 January 1994 the four years
  // before make 1461 days, plus 4 is 1465; 1466 % 7 is 3, and 3 + 1 = 4 is Wednesday.
  return static_cast<int>((days + 1) % 7) + 1;
}

// Checks the frame of one page and, on monthly pages, that each day number
// stands under its own weekday.
void CheckPage(const RunSpec& spec, const std::vector<std::string>& lines, size_t start,
               const PageShape& p) {
  const std::string indent(p.margin, ' ');
  const std::string blank(spec.LeftMargin + p.printChars, ' ');
  // The last three top lines are the upper rule, the weekday header and the rule below it, so the
  // frame begins 3 lines before the boxes.
  size_t top = start + p.topMargin + p.topLines - 3;
  // The first box line is at `top` + 3, so the last line of the last row is at `top` + 2 + rows *
  // `boxLines`. With `top` 3 and one row of 4 lines that is 9.
  size_t bottom = top + 2 + p.rows * p.boxLines;
  size_t width = p.margin + 1 + p.columns * p.boxWidth;
  const char corners[] = {spec.Border_r == BorderLine::Single ? DownRight : DoubleDownRight,
                          spec.Border_r == BorderLine::Single ? UpRight : DoubleUpRight};
  // A failed ASSERT leaves only this function, which must return void for that; the caller goes on
  // with its next page.
  ASSERT_EQ(lines[top].substr(0, p.margin + 1), indent + corners[0]) << "line " << top;
  ASSERT_EQ(lines[bottom].substr(0, p.margin + 1), indent + corners[1]) << "line " << bottom;
  ASSERT_EQ(lines[top].size(), width);
  ASSERT_EQ(lines[bottom].size(), width);
  // Whatever is left of the page below the frame has to be written as full-width blank lines, not
  // as empty ones.
  for (size_t i = bottom + 1; i < start + spec.PageLines_i; ++i) ASSERT_EQ(lines[i], blank);
  // The weekday check needs a page that belongs to a single month, so the other kinds end with the
  // frame check.
  if (p.kind != BoxKind::Monthly) return;
  std::set<int> seen;
  for (int c = 1; c <= p.columns; ++c) {
    std::string name = Field(lines[top + 1], p, c);
    int dow = 0;
    // Finds the weekday by centring each name to the field width and comparing the result. The
    // last match wins, so the names must still differ at that width.
    for (int k = 1; k <= 7; ++k)
      if (format::AlignString(format::Align::Center, spec.DOW[k], p.boxWidth - 1, "", false) ==
          name)
        dow = k;
    ASSERT_NE(dow, 0) << "header " << lines[top + 1];
    for (int r = 1; r <= p.rows; ++r) {
      int day = DayNumber(Field(lines[top + 3 + (r - 1) * p.boxLines], p, c));
      // A box without a number lies outside the month and has no weekday to check.
      if (day == 0) continue;
      ASSERT_EQ(CountedDow(p.pageDate.month, day, p.pageDate.year), dow)
          << p.pageDate.month << "/" << day << "/" << p.pageDate.year;
      seen.insert(day);
    }
  }
  // Every day of the month on a shown weekday stands on the page.
  int shown = 0;
  for (int d = 1; d <= MonthLength(p.pageDate.month, p.pageDate.year); ++d) {
    const int dow = CountedDow(p.pageDate.month, d, p.pageDate.year);
    // The distance of the weekday from the first shown one, with 7 added to keep the remainder
    // from going negative. With Friday (6) first and 3 days shown, Sunday gives (1 - 6 + 7) % 7 =
    // 2 and is shown, Monday gives 3 and is not.
    if ((dow - spec.FirstDOW_i + 7) % 7 < spec.DaysPerWeek_i) ++shown;
  }
  // The loop above proves that the numbers found stand in the right columns; this count catches
  // days that are missing.
  ASSERT_EQ(static_cast<int>(seen.size()), shown) << p.pageDate.month << "/" << p.pageDate.year;
}

// Pages of many settings: each has PageLines_i lines with its frame where
// the geometry puts it, the plain and print files keep in step, and
// monthly day numbers stand under their weekdays.
// English names; each sample starts afresh.
class MonthlyPagesTest : public kit::RunTest {
 protected:
  MonthlyPagesTest() : RunTest({.englishNames = true}) {}
};

TEST_F(MonthlyPagesTest, EveryPageKeepsItsLengthAndItsWeekdays) {
  // The fixed seed repeats the same samples on each run with one standard library; the
  // distribution's results may differ between libraries. An added, removed or moved pick changes
  // the settings of the samples after it.
  std::mt19937 random(19940112);
  // Both bounds are included.
  auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  const std::pair<BoxKind, const char*> kinds[] = {
      {BoxKind::Monthly, "Monthly"}, {BoxKind::Specified, "Specified"}, {BoxKind::Day, "Day"}};
  const char* aligns[] = {"Left", "Center", "Right"};
  for (int sample = 0; sample < 150; ++sample) {
    Restart();
    RunSpec& spec = spec_;
    // The kinds take turns, so the 150 samples give 50 of each.
    const auto [kind, kindName] = kinds[sample % 3];
    spec.Border_r = pick(0, 1) ? BorderLine::Single : BorderLine::Double;
    spec.FirstDOW_i = static_cast<int16_t>(pick(1, 7));
    spec.DaysPerWeek_i = static_cast<int16_t>(pick(1, 7));
    spec.PageLines_i = static_cast<int16_t>(pick(30, 100));
    spec.PageChars_i = static_cast<int16_t>(pick(40, 160));
    spec.TopMargin = static_cast<int16_t>(pick(0, 3));
    spec.BotMargin = static_cast<int16_t>(pick(0, 3));
    spec.LeftMargin = static_cast<int16_t>(pick(0, 4));
    spec.RightMargin = static_cast<int16_t>(pick(0, 4));
    spec.WeeksPerPage_i = static_cast<int16_t>(pick(1, 8));
    spec.DateAlign_r = format::ParseAlign(aligns[pick(0, 2)]);
    spec.BeginDate_l = pick(0, 1);
    spec.EndDate_l = pick(0, 1);
    spec.Title_a = "Plan";
    spec.TitleChars_i = static_cast<int16_t>(pick(2, 40));
    // Visible codes make the print lines longer than the plain ones, so text positions are checked
    // in the plain file only.
    spec.BoldOn_a = "<B>";
    spec.BoldOff_a = "</B>";
    spec.ExpandOn_a = "<E>";
    spec.ExpandOff_a = "</E>";
    // CheckPage reports dates and line numbers but not the settings, so the trace adds them to
    // failures raised anywhere in this sample.
    SCOPED_TRACE(kindName + std::string(" sample ") + std::to_string(sample) + ": " +
                 std::to_string(spec.PageLines_i) + " lines, " + std::to_string(spec.PageChars_i) +
                 " chars, first weekday " + std::to_string(spec.FirstDOW_i) + ", " +
                 std::to_string(spec.DaysPerWeek_i) + " days");
    // The range must not start before 1990, the year from which CountedDow counts.
    DateRec first{1, 1, 1990}, last{12, 31, 2030};
    if (kind == BoxKind::Day) {  // a day a page: three months of the range
      // Days stop at 28 so that the date exists in whichever month was drawn.
      first = {static_cast<int16_t>(pick(1, 12)), static_cast<int16_t>(pick(1, 28)),
               static_cast<int16_t>(pick(1990, 2030))};
      dates::CalcDate(first, 90, last);
    }
    std::string dir = kit::TempDir();
    kit::OpenOutputs(tables_.files, dir);
    std::vector<PageShape> pages = RunPages(spec, tables_, cells_, kind, first, last);
    // The outputs are closed before they are read, so that the last pages are in the files.
    kit::CloseOutputs(tables_.files);
    std::vector<std::string> plain = Lines(kit::ReadFile(dir + "plain"));
    std::vector<std::string> print = Lines(kit::ReadFile(dir + "print"));
    // Without this, a run that drew nothing would pass, since the size checks would compare 0 with
    // 0.
    ASSERT_FALSE(pages.empty());
    // This total is what lets page i be looked up at line i * `PageLines_i` below, and it keeps
    // the direct indexing in CheckPage within the file.
    ASSERT_EQ(plain.size(), pages.size() * spec.PageLines_i);
    ASSERT_EQ(print.size(), plain.size());
    for (size_t i = 0; i < pages.size(); ++i)
      CheckPage(spec, plain, i * spec.PageLines_i, pages[i]);
  }
}

}  // namespace
