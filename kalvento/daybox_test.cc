#include "kalvento/daybox.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "kalvento/pageloop.h"
#include "paradox/px.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"
#include "units/pagekit.h"

namespace {

using kit::Day1;
using eng_vmt::PX;

// The day of `cell`, as the page loop reads it by `spec` from `tables`.
walk::Day Read(const RunSpec& spec, RunTables& tables, const CellRec& cell) {
  walk::Day day;
  pageloop::Room room;
  pageloop::ReadDay(spec, tables, cell, day, room);
  return day;
}

const std::string S10(10, pagekit::Shade);  // a shaded line of width 10
const std::string B10(10, ' ');     // a blank line of width 10

class DayBoxTest : public kit::RunTest {
 protected:
  DayBoxTest() : RunTest({.engine = true, .cell1 = true}) {}
  // Fills box `cell` (width 10, `lines` lines) behind a "|" already in
  // every row line; returns what it appended.
  std::vector<std::string> Fill(int16_t cell, int16_t lines = 4) {
    DayAryPtr entries(lines + 1);
    TextAryPtr rows(lines + 1, "|");
    daybox::FillDayBox(spec_, spec_.Indent_a, Read(spec_, tables_, cells_[cell]), 10, lines,
                       entries, rows, tables_.Overflow_r);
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
    Restart();
    cells_[1] = CellRec{Day1, c.active, c.shade};
    spec_.BlankLine_l = c.blankLine;
    StartOverflow("ov");
    if (!c.holidays.empty()) OpenHolidays(c.holidays);
    OpenDataTable(1, std::string("d") + c.name, "Date:D,Text:A40\n" + c.data);
    EXPECT_EQ(Fill(1), c.expected);
    if (!c.active) {
      EXPECT_EQ(tables_.CurrDataRec_i[1], 1);  // nothing consumed
    }
    PX(paradox::PXTblClose(tables_.DataTbl[1]));
    if (spec_.Holiday_l) PX(paradox::PXTblClose(tables_.HolidayTbl));
  }
}

// Texts of table 1 come first; continuation lines carry their own table's
// indent.
TEST_F(DayBoxTest, TablesInOrderWithTheirIndents) {
  StartOverflow("ov");
  OpenDataTable(2, "d4", "Date:D,Text:A40\n1994-01-10,dddddd eeee\n");
  OpenDataTable(1, "d3", "Date:D,Text:A40\n1994-01-10,aaaa bbbb cccc\n");
  spec_.Indent_a[1] = "  ";
  spec_.Indent_a[2] = "   ";
  EXPECT_EQ(Fill(1), (Lines{"aaaa bbbb ", "  cccc    ", "dddddd    ", "   eeee   "}));
  EXPECT_TRUE(ReadOverflow().empty());
}

// A box of a neighbouring month (day 0) moves the holiday scan on but never
// shows the holiday, which then shows in its own box.
TEST_F(DayBoxTest, BoxWithoutDayNeverShowsHoliday) {
  StartOverflow("ov");
  OpenHolidays("Date:D,Name:A30\n1994-01-01,New Year\n");
  OpenDataTable(1, "d3", "Date:D,Text:A40\n");
  cells_[2] = CellRec{DateRec{1, 0, 1994}, false, true};
  cells_[3] = CellRec{DateRec{1, 1, 1994}, true, false};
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
  std::vector<kit::OverflowRecord> got = ReadOverflow();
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
    Restart();
    cells_[1] = CellRec{Day1, true, false};
    StartOverflow(std::string("ov") + c.name);
    if (!c.holidays.empty()) OpenHolidays(c.holidays);
    OpenDataTable(1, std::string("d") + c.name, "Date:D,Text:A40\n" + c.data);
    EXPECT_EQ(Fill(1, c.lines), c.box);
    std::vector<kit::OverflowRecord> got = ReadOverflow();
    ASSERT_EQ(got.size(), c.overflow.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].no, static_cast<int16_t>(i + 1));
      EXPECT_EQ(got[i].text, c.overflow[i]);
      EXPECT_TRUE(eng_vmt::DateEqual(got[i].date, Day1));
    }
  }
}

}  // namespace

// Randomised check that no entry of a day box is lost or doubled: every
// entry of a day either stands whole in the box or is one record of the
// overflow table.
namespace {

using kit::Iso;

constexpr int Days = 90;              // 1 January to 31 March 1994
constexpr int Tables = 3;
const int FieldWidth[Tables + 1] = {0, 250, 100, 60};

DateRec DayDate(int day) {
  DateRec d{1, 1, 1994};
  for (int i = 1; i < day; ++i) {
    static const int16_t len[] = {0, 31, 28, 31};
    if (++d.day > len[d.month]) d = DateRec{static_cast<int16_t>(d.month + 1), 1, 1994};
  }
  return d;
}

// The characters of a text that are not blanks or line feeds.
std::string Letters(const std::string& s) {
  std::string r;
  for (char c : s) {
    if (c != ' ' && c != '\n') r += c;
  }
  return r;
}

// A text of words, double blanks and line feeds, unique by its prefix,
// at most `limit` characters (mostly short), never ending in a blank or
// line feed.
std::string RandomText(std::mt19937& rng, const std::string& id, int limit) {
  std::uniform_int_distribution<int> word(1, 16), sep(0, 9);
  const int len = std::uniform_int_distribution<int>(0, rng() % 3 ? 30 : limit)(rng);
  std::string s = id;
  while (static_cast<int>(s.size()) < len) {
    const int k = sep(rng);
    s += k == 0 ? "\n" : k == 1 ? "\n\n" : k == 2 ? "  " : " ";
    s += std::string(word(rng), static_cast<char>('a' + rng() % 26));
  }
  s.resize(std::min<size_t>(s.size(), limit));
  while (s.back() == ' ' || s.back() == '\n') s.pop_back();
  return s;
}

// The entries of the box lines: the text of each run of a first line and
// its continuation lines; `holiday` when the first run may be a holiday.
std::vector<std::string> BoxEntries(const DayAryPtr& lines, int16_t count, int16_t width,
                                    const std::string& indent, bool holiday) {
  std::vector<std::string> runs;
  for (int i = 1; i <= count; ++i) {
    const DayRec& rec = lines[i];
    EXPECT_LE(static_cast<int>(rec.text.size()), std::max<int>(width, 0)) << rec.text;
    if (rec.status == LineStatus::First) runs.push_back(rec.text);
    if (rec.status != LineStatus::Continued) continue;
    EXPECT_FALSE(runs.empty()) << "continuation without first line";
    if (runs.empty()) continue;
    // A holiday's lines are centred, not indented.
    if (!holiday || runs.size() > 1) {
      EXPECT_EQ(rec.text.substr(0, indent.size()), indent);
    }
    runs.back() += rec.text;
  }
  return runs;
}

// A started engine and cell 1 active on Day1.
class NothingLostTest : public kit::RunTest, public ::testing::WithParamInterface<unsigned> {
 protected:
  NothingLostTest() : RunTest({.engine = true, .cell1 = true}) {}
};

TEST_P(NothingLostTest, EveryEntryInItsBoxOrOverflowOnce) {
  std::mt19937 rng(GetParam());
  std::bernoulli_distribution coin(0.5), mostly(0.8);
  std::uniform_int_distribution<int> entries(0, 5), width(3, 30), lines(0, 10);
  StartOverflow("ov");

  // Holidays on some days, some with empty names; the data of three tables.
  std::map<int, std::string> holiday;
  std::string holCsv = "Date:D,Name:A60\n";
  for (int day = 1; day <= Days; ++day) {
    if (rng() % 6 != 0) continue;
    holiday[day] = rng() % 5 == 0 ? "" : RandomText(rng, "h" + std::to_string(day), 60);
    holCsv += Iso(DayDate(day)) + "," + kit::CsvField(holiday[day]) + "\n";
  }
  std::map<int, std::vector<std::string>> data[Tables + 1];
  for (int t = 1; t <= Tables; ++t) {
    std::string csv = "Date:D,Text:A" + std::to_string(FieldWidth[t]) + "\n";
    for (int day = 1; day <= Days; ++day) {
      const int n = entries(rng);
      for (int k = 0; k < n; ++k) {
        std::string id = "t" + std::to_string(t) + "d" + std::to_string(day) + "e" +
                         std::to_string(k);
        data[t][day].push_back(RandomText(rng, id, FieldWidth[t]));
        csv += Iso(DayDate(day)) + "," + kit::CsvField(data[t][day].back()) + "\n";
      }
    }
    OpenDataTable(static_cast<int16_t>(t), "d" + std::to_string(t + 2), csv);
  }
  OpenHolidays(holCsv);

  // Each day: the entries expected, and those found in the box.
  std::map<int, std::vector<std::string>> expected, shown;
  for (int day = 1; day <= Days; ++day) {
    const int16_t w = static_cast<int16_t>(width(rng));
    const int16_t t = static_cast<int16_t>(lines(rng));
    const bool active = mostly(rng);
    spec_.BlankLine_l = coin(rng);
    const std::string indent = coin(rng) && w >= 5 ? "  " : "";
    for (int k = 1; k <= Tables; ++k) spec_.Indent_a[k] = indent;
    const int16_t cell = static_cast<int16_t>((day - 1) % MaxCells + 1);
    cells_[cell] = CellRec{DayDate(day), active, coin(rng)};

    if (holiday.count(day)) expected[day].push_back(holiday[day]);
    for (int k = 1; active && k <= Tables; ++k) {
      for (const std::string& s : data[k][day]) expected[day].push_back(s);
    }
    DayAryPtr box(t + 1);
    TextAryPtr rows(t + 1);
    daybox::FillDayBox(spec_, spec_.Indent_a, Read(spec_, tables_, cells_[cell]), w, t, box, rows,
                       tables_.Overflow_r);
    for (int i = 1; i <= t; ++i) EXPECT_EQ(static_cast<int>(rows[i].size()), w);
    const bool holidayFirst = holiday.count(day) && !holiday[day].empty();
    std::vector<std::string> runs = BoxEntries(box, t, w, indent, holidayFirst);
    for (std::string& r : runs) shown[day].push_back(r);
  }

  std::vector<kit::OverflowRecord> overflow = ReadOverflow();
  std::map<int, std::vector<std::string>> spilled;
  for (size_t i = 0; i < overflow.size(); ++i) {
    EXPECT_EQ(overflow[i].no, static_cast<int16_t>(i + 1));
    int day = 0;
    for (int d = 1; d <= Days; ++d) {
      if (eng_vmt::DateEqual(DayDate(d), overflow[i].date)) day = d;
    }
    ASSERT_NE(day, 0) << "overflow record of no day shown";
    spilled[day].push_back(overflow[i].text);
  }
  int inBox = 0, inOverflow = 0;
  for (int day = 1; day <= Days; ++day) {
    SCOPED_TRACE("day " + std::to_string(day));
    size_t b = 0, o = 0;
    for (const std::string& e : expected[day]) {
      std::string flat = e;
      std::replace(flat.begin(), flat.end(), '\n', ' ');
      // A holiday without a name shows nothing; it leaves the box with the
      // entry after it as an empty record.
      if (e.empty()) {
        if (o < spilled[day].size() && spilled[day][o].empty()) ++o;
        continue;
      }
      if (b < shown[day].size() && Letters(shown[day][b]) == Letters(e)) {
        ++b;
        ++inBox;
      } else if (o < spilled[day].size() && spilled[day][o] == flat) {
        ++o;
        ++inOverflow;
      } else {
        ADD_FAILURE() << "entry lost: " << flat;
      }
    }
    EXPECT_EQ(b, shown[day].size()) << "box holds more than the day's entries";
    EXPECT_EQ(o, spilled[day].size()) << "overflow holds more than the day's entries";
  }
  // The mix covers both outcomes.
  EXPECT_GT(inBox, 20);
  EXPECT_GT(inOverflow, 20);
}

INSTANTIATE_TEST_SUITE_P(Seeds, NothingLostTest, ::testing::Values(1u, 7u, 1994u, 20240u));

}  // namespace
