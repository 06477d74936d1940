#include "kalvento/daybox.h"

#include <gtest/gtest.h>

#include <vector>

#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "paradox/px.h"
#include "tests/celltest.h"
#include "tests/testutil.h"
#include "units/eng_vmt.h"
#include "units/pagekit.h"

namespace {

using celltest::Day1;
using eng_vmt::PX;

const std::string S10(10, pagekit::Shade);  // a shaded line of width 10
const std::string B10(10, ' ');     // a blank line of width 10

class DayBoxTest : public celltest::OverflowFixture {
 protected:
  // Opens the holiday table as a run does and turns holidays on.
  void OpenHolidays(const std::string& csv) {
    const std::string path = dir_ + "hol";
    testutil::MakeTable(path, csv);
    runfiles::OpenHolidays(path);
    settings::Holiday_l = true;
  }
  // Fills box `cell` (width 10, `lines` lines) behind a "|" already in
  // every row line; returns what it appended.
  std::vector<std::string> Fill(int16_t cell, int16_t lines = 4) {
    DayAryPtr entries(lines + 1);
    TextAryPtr rows(lines + 1, "|");
    daybox::FillDayBox(cell, 10, lines, entries, rows);
    std::vector<std::string> appended;
    for (int i = 1; i <= lines; ++i) {
      EXPECT_EQ(rows[i].substr(0, 1), "|");
      appended.push_back(rows[i].substr(1));
    }
    return appended;
  }
};

using Lines = std::vector<std::string>;

// One box on Day1 and the four lines it must show.
struct BoxCase {
  const char* name;
  std::string holidays;  // holiday table CSV; empty: holidays off
  std::string data;      // rows of data table 1 after its header
  bool active, shade, blankLine;
  Lines expected;
};

TEST_F(DayBoxTest, CasesOfOneBox) {
  const std::string hol = "Date:D,Name:A30\n1994-01-10,Easter\n";
  const std::vector<BoxCase> cases = {
      {"NothingAtAll", "", "", true, false, false, {B10, B10, B10, B10}},
      {"HolidayOnlyShadesBelow", hol, "", true, false, true,
       {"  Easter  ", S10, S10, S10}},
      {"HolidayOnlyNoBlankLines", hol, "", true, false, false,
       {"  Easter  ", S10, S10, S10}},
      {"HolidayAndData", hol, "1994-01-10,Staff\n", true, false, true,
       {"  Easter  ", B10, "Staff     ", B10}},
      {"EmptyHolidayNameShadesAll", "Date:D,Name:A30\n1994-01-10,\n", "", true, false, true,
       {S10, S10, S10, S10}},
      {"EmptyHolidayNameThenData", "Date:D,Name:A30\n1994-01-10,\n", "1994-01-10,Staff\n",
       true, false, true, {B10, B10, "Staff     ", B10}},
      {"InactiveShadedHoliday", hol, "", false, true, true, {"  Easter  ", S10, S10, S10}},
      {"InactiveUnshadedHoliday", hol, "", false, false, true, {"  Easter  ", B10, B10, B10}},
      {"InactiveShadedPlain", "", "", false, true, false, {S10, S10, S10, S10}},
      {"InactiveIgnoresData", "", "1994-01-10,Staff\n", false, false, false,
       {B10, B10, B10, B10}},
      {"DataWithMarker", "", "1994-01-10,one\n1994-01-10,two two two two two\n1994-01-10,x\n",
       true, false, false, {"one       ", B10, B10, "*OVERFLOW*"}},
  };
  for (const BoxCase& c : cases) {
    SCOPED_TRACE(c.name);
    settings::Reset();
    runstate::CellStatus[1] = CellRec{Day1, c.active, c.shade};
    settings::BlankLine_l = c.blankLine;
    StartOverflow("ov");
    if (!c.holidays.empty()) OpenHolidays(c.holidays);
    OpenDataTable(1, std::string("d") + c.name, "Date:D,Text:A40\n" + c.data);
    EXPECT_EQ(Fill(1), c.expected);
    if (!c.active) {
      EXPECT_EQ(runstate::CurrDataRec_i[1], 1);  // nothing consumed
    }
    PX(paradox::PXTblClose(runstate::DataTbl[1]));
    if (settings::Holiday_l) PX(paradox::PXTblClose(runstate::HolidayTbl));
  }
}

// Texts of table 1 come first; continuation lines carry their own table's
// indent.
TEST_F(DayBoxTest, TablesInOrderWithTheirIndents) {
  StartOverflow("ov");
  OpenDataTable(2, "d4", "Date:D,Text:A40\n1994-01-10,dddddd eeee\n");
  OpenDataTable(1, "d3", "Date:D,Text:A40\n1994-01-10,aaaa bbbb cccc\n");
  settings::Indent_a[1] = "  ";
  settings::Indent_a[2] = "   ";
  EXPECT_EQ(Fill(1), (Lines{"aaaa bbbb ", "  cccc    ", "dddddd    ", "   eeee   "}));
  EXPECT_TRUE(ReadOverflow().empty());
}

// A box of a neighbouring month (day 0) moves the holiday scan on but never
// shows the holiday, which then shows in its own box.
TEST_F(DayBoxTest, BoxWithoutDayNeverShowsHoliday) {
  StartOverflow("ov");
  OpenHolidays("Date:D,Name:A30\n1994-01-01,New Year\n");
  OpenDataTable(1, "d3", "Date:D,Text:A40\n");
  runstate::CellStatus[2] = CellRec{DateRec{1, 0, 1994}, false, true};
  runstate::CellStatus[3] = CellRec{DateRec{1, 1, 1994}, true, false};
  EXPECT_EQ(Fill(2), (Lines{S10, S10, S10, S10}));
  EXPECT_EQ(Fill(3), (Lines{" New Year ", S10, S10, S10}));
}

// A holiday that does not fit goes to the overflow table with its date,
// and the data of the day follows it there.
TEST_F(DayBoxTest, HolidayAndDataOverflowInOneLineBox) {
  StartOverflow("ov");
  OpenHolidays("Date:D,Name:A30\n1994-01-10,Long holiday name\n");
  OpenDataTable(1, "d3", "Date:D,Text:A40\n1994-01-10,Staff\n");
  EXPECT_EQ(Fill(1, 1), Lines{"*OVERFLOW*"});
  std::vector<celltest::OverflowRecord> got = ReadOverflow();
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text, "Long holiday name");
  EXPECT_EQ(got[1].text, "Staff");
  EXPECT_TRUE(eng_vmt::DateEqual(got[1].date, Day1));
}

// An empty entry is not shown and moves nothing: the entry before it is
// still the one that leaves the box with the next. A holiday without a name
// keeps its place: it leaves with the next entry as an empty record.
TEST_F(DayBoxTest, EmptyEntriesAndEmptyHolidayNamesInOverflow) {
  struct Case {
    const char* name;
    std::string holidays, data;
    int16_t lines;
    Lines box;
    std::vector<std::string> overflow;
  } cases[] = {
      {"EmptyEntry", "",
       "1994-01-10,one\n1994-01-10,two two two two two\n1994-01-10,\n1994-01-10,three\n", 4,
       {"one       ", B10, B10, "*OVERFLOW*"}, {"two two two two two", "three"}},
      {"EmptyHolidayName", "Date:D,Name:A30\n1994-01-10,\n", "1994-01-10,Staff\n", 1,
       {"*OVERFLOW*"}, {"", "Staff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings::Reset();
    runstate::CellStatus[1] = CellRec{Day1, true, false};
    StartOverflow(std::string("ov") + c.name);
    if (!c.holidays.empty()) OpenHolidays(c.holidays);
    OpenDataTable(1, std::string("d") + c.name, "Date:D,Text:A40\n" + c.data);
    EXPECT_EQ(Fill(1, c.lines), c.box);
    std::vector<celltest::OverflowRecord> got = ReadOverflow();
    ASSERT_EQ(got.size(), c.overflow.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].no, static_cast<int16_t>(i + 1));
      EXPECT_EQ(got[i].text, c.overflow[i]);
      EXPECT_TRUE(eng_vmt::DateEqual(got[i].date, Day1));
    }
  }
}

}  // namespace
