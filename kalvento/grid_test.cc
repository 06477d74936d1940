/*
 * Checks the period grid by calling MonthVars and WeekVars directly and comparing what they leave
 * in the cells, the row count, the title and the next date. A table of cases drives one call each,
 * with an empty kind choosing the weekly function. A sweep over first weekday and week length then
 * tests rules that hold for any layout of one month. The last test uses a holiday table and
 * follows the cursor in the shared run tables from call to call, so the order of its calls
 * matters.
 */
#include "kalvento/grid.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "kalvento/runfiles.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"

namespace {

// The expected contents of one cell.
struct CellCheck {
  // Counts from 1 along rows of seven, hidden weekdays included: cell 29 opens the fifth row even
  // in a five-day week.
  int cell;
  // Day 0 marks a neighbouring month's cell on a monthly page; month and year stay, hence {3, 0,
  // 2015} after 28 February.
  DateRec date;
  // Not opposites: a day outside the period is neither active nor shaded when the limit it passes
  // was left blank.
  bool active, shade;
};

// One call of MonthVars (a box-grid kind) or WeekVars (Week) and what it
// must give.
constexpr std::optional<BoxKind> Week;
struct GridCase {
  const char* name;
  std::optional<BoxKind> kind;
  // Weekday 1 is Sunday, so 2 with 5 days gives Monday to Friday.
  int16_t firstDow, daysPerWeek;
  bool beginBlank, endBlank;
  DateRec pageDate, endDate;
  bool fit;
  // Matters for Specified pages, where it sets the number of cells; a monthly page overwrites it,
  // and a day page always has one cell.
  int16_t rowsIn;
  int16_t rows;  // expected rows afterwards
  const char* title;
  DateRec next;
  // MonthVars returns nothing, so its cases must hold true here.
  bool shown;  // WeekVars' result
  // A sample of the cells; an empty list checks none.
  std::vector<CellCheck> cells;
};

// Shows a case by its name in the test listing.
void PrintTo(const GridCase& c, std::ostream* os) { *os << c.name; }

// Fitted row counts come from the last shown day of the month. January 1994 in full weeks from
// Sunday has the 31st in cell 37, and (37 + 6) / 7 gives 6 rows. From Monday to Friday the page
// starts on the 3rd, the 31st falls in cell 29, and (29 + 6) / 7 gives 5.
const GridCase kGrid[] = {
    {"February2015FourRows", BoxKind::Monthly, 1, 7, false, false, {2, 1, 2015}, {12, 31, 2015}, true, 0, 4,
     "February 2015", {3, 1, 2015}, true,
     {{1, {2, 1, 2015}, true, false}, {28, {2, 28, 2015}, true, false},
      {29, {3, 0, 2015}, false, true}}},
    {"February2015NoFit", BoxKind::Monthly, 1, 7, false, false, {2, 1, 2015}, {12, 31, 2015}, false, 0, 6,
     "February 2015", {3, 1, 2015}, true, {}},
    {"January1994SevenDays", BoxKind::Monthly, 1, 7, false, false, {1, 1, 1994}, {12, 31, 1994}, true, 0, 6,
     "January 1994", {2, 1, 1994}, true,
     {{1, {12, 0, 1993}, false, true}, {6, {12, 0, 1993}, false, true},
      {7, {1, 1, 1994}, true, false}, {37, {1, 31, 1994}, true, false},
      {38, {2, 0, 1994}, false, true}}},
    {"January1994MondayToFriday", BoxKind::Monthly, 2, 5, false, false, {1, 1, 1994}, {12, 31, 1994}, true, 0,
     5, "January 1994", {2, 1, 1994}, true,
     {{1, {1, 3, 1994}, true, false}, {6, {1, 8, 1994}, false, true},
      {7, {1, 9, 1994}, false, true}, {29, {1, 31, 1994}, true, false},
      {30, {2, 0, 1994}, false, true}}},
    {"BeginDateSetShadesEarlierDays", BoxKind::Monthly, 1, 7, false, false, {1, 12, 1994}, {12, 31, 1994}, true,
     0, 6, "January 1994", {2, 1, 1994}, true,
     {{7, {1, 1, 1994}, false, true}, {17, {1, 11, 1994}, false, true},
      {18, {1, 12, 1994}, true, false}}},
    {"BeginDateBlankLeavesEarlierDaysPlain", BoxKind::Monthly, 1, 7, true, false, {1, 12, 1994},
     {12, 31, 1994}, true, 0, 6, "January 1994", {2, 1, 1994}, true,
     {{7, {1, 1, 1994}, false, false}, {17, {1, 11, 1994}, false, false},
      {18, {1, 12, 1994}, true, false}}},
    {"EndDateSetShadesLaterDays", BoxKind::Monthly, 1, 7, false, false, {1, 1, 1994}, {1, 20, 1994}, true, 0, 6,
     "January 1994", {2, 1, 1994}, true,
     {{26, {1, 20, 1994}, true, false}, {27, {1, 21, 1994}, false, true}}},
    {"SpecifiedTwoWeeks", BoxKind::Specified, 1, 7, false, false, {1, 12, 1994}, {12, 31, 1994}, false, 2, 2,
     "January 12, 1994 to January 22, 1994", {1, 23, 1994}, true,
     {{1, {1, 9, 1994}, false, true}, {4, {1, 12, 1994}, true, false},
      {14, {1, 22, 1994}, true, false}}},
    {"SpecifiedTwoWeeksBeginBlank", BoxKind::Specified, 1, 7, true, false, {1, 12, 1994}, {12, 31, 1994}, false,
     2, 2, "January 9, 1994 to January 22, 1994", {1, 23, 1994}, true,
     {{1, {1, 9, 1994}, false, false}}},
    {"SpecifiedNothingShownSpansThePage", BoxKind::Specified, 1, 7, false, false, {1, 12, 1994},
     {1, 1, 1994}, false, 1, 1, "January 9, 1994 to January 15, 1994", {1, 16, 1994}, true,
     {{4, {1, 12, 1994}, false, true}}},
    {"DayFromSaturday", BoxKind::Day, 2, 5, false, false, {1, 8, 1994}, {12, 31, 1994}, true, 1, 1,
     "January 10, 1994", {1, 11, 1994}, true, {{1, {1, 10, 1994}, true, false}}},
    {"DayAfterExplicitEndHasNoTitle", BoxKind::Day, 2, 5, false, false, {1, 15, 1994}, {1, 14, 1994}, true, 1,
     1, "", {1, 18, 1994}, true, {{1, {1, 17, 1994}, false, true}}},
    {"DayAfterBlankEndIsShown", BoxKind::Day, 2, 5, false, true, {1, 15, 1994}, {1, 14, 1994}, true, 1, 1,
     "January 17, 1994", {1, 18, 1994}, true, {{1, {1, 17, 1994}, false, false}}},
    {"WeekFromSunday", Week, 2, 5, false, false, {1, 9, 1994}, {12, 31, 1994}, false, 0, 0,
     "January 10, 1994 to January 14, 1994", {1, 15, 1994}, true,
     {{1, {1, 10, 1994}, true, false}, {5, {1, 14, 1994}, true, false}}},
    {"WeekAfterExplicitEndShowsNothing", Week, 2, 5, false, false, {1, 15, 1994}, {1, 14, 1994},
     false, 0, 0, "", {1, 22, 1994}, false, {{1, {1, 17, 1994}, false, true}}},
};

// English names.
class GridTest : public kit::RunTest, public testing::WithParamInterface<GridCase> {
 protected:
  GridTest() : RunTest({.englishNames = true}) {}
};

TEST_P(GridTest, FillsCellsTitleAndNextDate) {
  const GridCase& c = GetParam();
  spec_.FirstDOW_i = c.firstDow;
  spec_.DaysPerWeek_i = c.daysPerWeek;
  spec_.BeginDate_l = c.beginBlank;
  spec_.EndDate_l = c.endBlank;
  int16_t rows = c.rowsIn;
  // Cases that expect an empty title pass only if the call really clears this text.
  std::string title = "stale";
  DateRec next;
  // Stays true for the box-grid kinds, which give no result.
  bool shown = true;
  if (!c.kind)
    shown = grid::WeekVars(spec_, tables_, cells_, c.pageDate, c.endDate, 1, c.daysPerWeek, title,
                           next);
  else
    grid::MonthVars(spec_, tables_, cells_, *c.kind, c.pageDate, c.endDate, c.fit, c.daysPerWeek,
                    rows, title, next);
  EXPECT_EQ(shown, c.shown);
  EXPECT_EQ(rows, c.rows);
  EXPECT_EQ(title, c.title);
  EXPECT_TRUE(eng_vmt::DateEqual(next, c.next))
      << next.month << "/" << next.day << "/" << next.year;
  for (const CellCheck& want : c.cells) {
    const CellRec& got = cells_[want.cell];
    EXPECT_TRUE(eng_vmt::DateEqual(got.Date, want.date))
        << "cell " << want.cell << ": " << got.Date.month << "/" << got.Date.day << "/"
        << got.Date.year;
    EXPECT_EQ(got.Active, want.active) << "cell " << want.cell;
    EXPECT_EQ(got.Shade, want.shade) << "cell " << want.cell;
  }
}

// The case names become part of the test names, so they must be unique and free of spaces and
// punctuation.
INSTANTIATE_TEST_SUITE_P(Cases, GridTest, testing::ValuesIn(kGrid),
                         [](const auto& test) { return std::string(test.param.name); });

// A monthly page: every cell of the month holds its own date in order, and
// hidden weekdays are never active.
TEST_F(GridTest, MonthlyCellsFollowTheCalendar) {
  // All 49 layouts of March 2024. This test runs without a parameter, so GetParam must not be
  // called in it.
  for (int16_t dow = 1; dow <= 7; ++dow) {
    for (int16_t days = 1; days <= 7; ++days) {
      spec_.FirstDOW_i = dow;
      spec_.DaysPerWeek_i = days;
      int16_t rows = 0;
      std::string title;
      DateRec next;
      grid::MonthVars(spec_, tables_, cells_, BoxKind::Monthly, {3, 1, 2024}, {12, 31, 2024}, true,
                      days, rows, title, next);
      int seen = 0;
      // All six rows are filled even when fewer are reported, so the whole grid can be read.
      for (int i = 1; i <= 42; ++i) {
        const CellRec& cell = cells_[i];
        // The column, 1 to 7: with five days, cell 6 gives column 6 and is hidden.
        if ((i - 1) % 7 + 1 > days) {
          EXPECT_FALSE(cell.Active);
        }
        if (cell.Date.day == 0) continue;
        EXPECT_EQ(cell.Date.month, 3);
        // Rising rather than consecutive from 1, because a page may start after the 1st when the
        // month opens on hidden weekdays.
        EXPECT_GT(cell.Date.day, seen);
        seen = cell.Date.day;
        // Hidden days keep their dates, so they too must lie within the reported rows.
        EXPECT_LE(i, rows * 7);
      }
      // The last date is reached even where the 31st is a hidden weekday.
      EXPECT_EQ(seen, 31) << "FirstDOW " << dow << ", days " << days;
    }
  }
}

}  // namespace

namespace {

// The holiday cursor is moved up to the first date of each page.
// English names and a started engine.
class GridHolidayTest : public kit::RunTest {
 protected:
  GridHolidayTest() : RunTest({.engine = true, .englishNames = true}) {}
};

TEST_F(GridHolidayTest, PagesMoveTheHolidayCursorToTheirFirstDate) {
  kit::MakeTable(dir_ + "holidays",
                 "Date:D,Name:A30\n1994-01-06,Epiphany\n1994-01-31,Late\n1994-02-14,Hearts\n");
  runfiles::OpenHolidays(tables_, dir_ + "holidays");
  spec_.FirstDOW_i = 1;
  spec_.DaysPerWeek_i = 7;
  int16_t rows = 0;
  std::string title;
  DateRec next;
  grid::MonthVars(spec_, tables_, cells_, BoxKind::Monthly, {2, 1, 1994}, {12, 31, 1994}, true, 7,
                  rows, title, next);
  // Opening the table left the cursor on its first record.
  EXPECT_EQ(tables_.NextHoliday.Name, "Epiphany");  // holidays not shown: cursor stays
  spec_.Holiday_l = true;
  grid::MonthVars(spec_, tables_, cells_, BoxKind::Monthly, {2, 1, 1994}, {12, 31, 1994}, true, 7,
                  rows, title, next);
  // Epiphany on 6 January lies before that start and is passed over; the 31st is the first holiday
  // left.
  EXPECT_EQ(tables_.NextHoliday.Name, "Late");  // the page starts on 30 January
  // This week starts on Sunday 13 February, which moves the cursor past 31 January to the 14th.
  grid::WeekVars(spec_, tables_, cells_, {2, 13, 1994}, {12, 31, 1994}, 1, 7, title, next);
  EXPECT_EQ(tables_.NextHoliday.Name, "Hearts");
}

}  // namespace
