#include "kalvento/weekly.h"

#include <gtest/gtest.h>

#include <functional>

#include "kalvento/pageloop.h"
#include "paradox/px.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"
#include "units/outfile.h"
#include "units/pagekit.h"

namespace {

using eng_vmt::PX;
using kit::Cp437;
using Lines = std::vector<std::string>;

// The week that the grid left in `cells`, as the page loop reads it.
walk::Page Read(const RunSpec& spec, RunTables& tables, const CellAry& cells,
                const std::string& title) {
  walk::Page page;
  pageloop::Room room;
  pageloop::ReadPage(spec, tables, cells, PageKind::Weekly, spec.DaysPerWeek_i, 1, title, page,
                     room);
  return page;
}

// `s` (UTF-8) `n` times, as code page 437.
std::string Times(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return Cp437(out);
}

const std::string Label17 = Times("▒", 17);

// Trailing blanks removed.
std::string Trimmed(std::string s) {
  s.erase(s.find_last_not_of(' ') + 1);
  return s;
}

// A weekly page drawn into calendar files in a fresh directory, with
// English names, Monday first, a real overflow table and "<B>" "</B>" as
// the label's print codes.
class WeeklyTest : public kit::RunTest {
 protected:
  WeeklyTest() : RunTest({.engine = true, .englishNames = true, .outputs = true}) {}
  void SetUp() override {
    RunTest::SetUp();
    Fresh();
  }
  // Settings, calendar files and overflow table as at the start of a test.
  void Fresh() {
    Restart();
    StartOverflow("ov");
    spec_.Border_r = BorderLine::Single;
    spec_.FirstDOW_i = 2;
    spec_.WeekBold_a = "<B>";
    spec_.BoldOff_a = "</B>";
    Geometry(10, 4, 2);
    Week(1);
  }
  // Bands of `boxLines` lines and a text area of `boxWidth` characters in
  // `columns` columns, without margins or spare lines.
  void Geometry(int16_t boxWidth, int16_t boxLines, int16_t columns) {
    sizes_ = {.boxWidth = boxWidth,
              .boxLines = boxLines,
              .topLines = 4,
              .printChars = static_cast<int16_t>(WeekDayWidth_i + boxWidth)};
    spec_.ColsPerDay_i = columns;
  }
  // `days` shown days from Monday 10 January 1994, active and unshaded.
  void Week(int16_t days) {
    spec_.DaysPerWeek_i = days;
    for (int16_t j = 1; j <= days; ++j) {
      cells_[j] = CellRec{{1, static_cast<int16_t>(9 + j), 1994}, true, false};
    }
  }
  // Draws the page; its plain lines after the three title lines.
  Lines Draw() {
    weekly::DrawWeekly(spec_, Read(spec_, tables_, cells_, "Week 2"), sizes_, spec_.Indent_a,
                       tables_.files, tables_.Overflow_r);
    Lines plain = Written(tables_.files.Calendar_f);
    EXPECT_EQ(plain.size(), 4u + spec_.DaysPerWeek_i * sizes_.boxLines);
    return Lines(plain.begin() + 3, plain.end());
  }
  // The page geometry that Draw lays the page out by.
  geometry::Page sizes_;
  Lines Written(OutFile& f) {
    outfile::Close(f);
    return kit::Lines(kit::ReadFile(f.Name));
  }
  // The lines 1..N of day `j` of a drawn frame, column after column,
  // without trailing blanks.
  Lines DayLines(const Lines& frame, int j) const {
    const int columns = spec_.ColsPerDay_i;
    const int t = sizes_.boxLines - 1, cw = (sizes_.boxWidth - 1) / columns;
    Lines out;
    for (int c = 0; c < columns; ++c) {
      for (int p = 0; p < t; ++p) {
        const std::string& line = frame[1 + (j - 1) * sizes_.boxLines + p];
        out.push_back(Trimmed(line.substr(WeekDayWidth_i + c * (cw + 1), cw)));
      }
    }
    return out;
  }
};

// The labels of one band by its number of lines, and the weekday of the
// seventh band of a Monday week.
TEST_F(WeeklyTest, LabelRowsByBandLines) {
  struct Case {
    int16_t boxLines, days, band;
    Lines labels;  // UTF-8; "" is the shade run
  } cases[] = {
      {3, 1, 1, {"", ""}},
      {4, 1, 1, {"", "▒▒     1 0     ▒▒", ""}},
      {5, 1, 1, {"", "▒▒     1 0     ▒▒", "▒▒   Monday    ▒▒", ""}},
      {6, 1, 1, {"", "▒▒   January   ▒▒", "▒▒     1 0     ▒▒", "▒▒   Monday    ▒▒", ""}},
      {7, 1, 1, {"", "▒▒   January   ▒▒", "▒▒     1 0     ▒▒", "▒▒             ▒▒",
                 "▒▒   Monday    ▒▒", ""}},
      {6, 7, 3, {"", "▒▒   January   ▒▒", "▒▒     1 2     ▒▒", "▒▒  Wednesday  ▒▒", ""}},
      {5, 7, 7, {"", "▒▒     1 6     ▒▒", "▒▒   Sunday    ▒▒", ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.boxLines << " lines, band " << c.band);
    Fresh();
    Geometry(10, c.boxLines, 1);
    Week(c.days);
    Lines frame = Draw();
    Lines got;
    for (int p = 1; p < c.boxLines; ++p) {
      got.push_back(frame[(c.band - 1) * c.boxLines + p].substr(1, 17));
    }
    Lines want;
    for (const std::string& label : c.labels) want.push_back(label.empty() ? Label17 : Cp437(label));
    EXPECT_EQ(got, want);
  }
}

// The print form carries the label between the week-bold and bold-off
// codes and is otherwise the plain line; rules are the same in both.
TEST_F(WeeklyTest, PrintFormBoldsTheLabel) {
  Lines frame = Draw();
  Lines print = Written(tables_.files.CalendarP_f);
  ASSERT_EQ(print.size(), frame.size() + 3);
  EXPECT_EQ(print[3], frame[0]);
  EXPECT_EQ(print[5], Cp437("│<B>▒▒     1 0     ▒▒</B>│") + std::string(4, ' ') + pagekit::Vertical +
                          std::string(4, ' ') + pagekit::Vertical);
}

// Rule junctions for the four shaded and unshaded pairs of days in both
// borders: top, between and bottom rule of a two-day page.
TEST_F(WeeklyTest, RuleJunctionsFollowTheShading) {
  struct Case {
    bool single, shade1, shade2;
    const char *top, *between, *bottom;  // left, label, inner, right; UTF-8
  } cases[] = {
      {true, false, false, "┌┬┬┐", "├┼┼┤", "└┴┴┘"},
      {true, true, false, "┌┬─┐", "├┼┬┤", "└┴┴┘"},
      {true, false, true, "┌┬┬┐", "├┼┴┤", "└┴─┘"},
      {true, true, true, "┌┬─┐", "├┼─┤", "└┴─┘"},
      {false, false, false, "╔╤╤╗", "╟┼┼╢", "╚╧╧╝"},
      {false, true, false, "╔╤═╗", "╟┼┬╢", "╚╧╧╝"},
      {false, false, true, "╔╤╤╗", "╟┼┴╢", "╚╧═╝"},
      {false, true, true, "╔╤═╗", "╟┼─╢", "╚╧═╝"},
  };
  // A rule of pieces "left label inner right" with runs of `run`.
  auto rule = [](const std::string& pieces, const std::string& run) {
    std::string p = Cp437(pieces);
    return p.substr(0, 1) + Times(run, 17) + p[1] + Times(run, 4) + p[2] + Times(run, 4) + p[3];
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.single ? "single " : "double ") << c.shade1 << c.shade2);
    Fresh();
    spec_.Border_r = c.single ? BorderLine::Single : BorderLine::Double;
    Week(2);
    cells_[1].Active = !c.shade1;
    cells_[1].Shade = c.shade1;
    cells_[2].Active = !c.shade2;
    cells_[2].Shade = c.shade2;
    Lines frame = Draw();
    const std::string outer = c.single ? "─" : "═";
    EXPECT_EQ(frame[0], rule(c.top, outer));
    EXPECT_EQ(frame[4], rule(c.between, "─"));
    EXPECT_EQ(frame[8], rule(c.bottom, outer));
    // A shaded band has no column rules.
    const std::string v = c.single ? "│" : "║";
    EXPECT_EQ(frame[1], Cp437(v) + Label17 + pagekit::Vertical +
                            (c.shade1 ? Times("▒", 9) : std::string(4, ' ') + pagekit::Vertical + std::string(4, ' ')) +
                            Cp437(v));
  }
}

// Holidays on active and inactive days: one day of 3 lines in 2 columns
// of 4 (text area 9), blank lines between entries, "New Year Day" on it.
TEST_F(WeeklyTest, HolidayCases) {
  struct Case {
    const char* name;
    std::string holiday;  // the name in the holiday table
    std::string data;     // rows of data table 1
    bool active, shade;
    Lines text;  // text parts of the three lines, UTF-8
  } cases[] = {
      {"ActiveHolidayAloneShadesTheRest", "New Year Day", "", true, false,
       {"New │▒▒▒▒│", "Year│▒▒▒▒│", "Day │▒▒▒▒│"}},
      {"ActiveHolidayWithEntry", "New Year Day", "1994-01-10,Tea\n", true, false,
       {"New │    │", "Year│Tea │", "Day │    │"}},
      {"EmptyHolidayNameShadesAll", "", "", true, false,
       {"▒▒▒▒│▒▒▒▒│", "▒▒▒▒│▒▒▒▒│", "▒▒▒▒│▒▒▒▒│"}},
      {"InactiveShadedAcrossTheWholeArea", "New Year Day", "1994-01-10,Tea\n", false, true,
       {"New Year │", "   Day   │", "▒▒▒▒▒▒▒▒▒│"}},
      {"InactiveUnshadedCutToTheColumns", "New Year Day", "", false, false,
       {"New │    │", "   D│    │", "    │    │"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    spec_.BlankLine_l = true;
    cells_[1].Active = c.active;
    cells_[1].Shade = c.shade;
    OpenHolidays("Date:D,Name:A30\n1994-01-10," + c.holiday + "\n");
    OpenDataTable(1, std::string("d") + c.name, "Date:D,Text:A40\n" + c.data);
    Lines frame = Draw();
    Lines got(frame.begin() + 1, frame.begin() + 4);
    for (std::string& line : got) line = line.substr(19);
    Lines want;
    for (const std::string& text : c.text) want.push_back(Cp437(text));
    EXPECT_EQ(got, want);
    EXPECT_TRUE(ReadOverflow().empty());
    PX(paradox::PXTblClose(tables_.DataTbl[1]));
    PX(paradox::PXTblClose(tables_.HolidayTbl));
  }
}

// Entries flowing through the columns of a day, the blank line after an
// entry that filled a column, and the day that fills up on its last line
// (an empty entry after it moves nothing); overflow records read back from
// the table, numbered on from 7.
TEST_F(WeeklyTest, EntriesFlowThroughTheColumns) {
  struct Case {
    const char* name;
    int16_t boxLines, boxWidth, columns;  // text columns of 9 characters
    bool blankLine;
    std::string data;
    Lines lines;                // lines 1..N of the day
    Lines overflow;             // records 8, 9, ...
  } cases[] = {
      {"SevenLinesIntoTwoColumns", 6, 20, 2, false,
       "1994-01-10,aaa1 bbb1 aaa2 bbb2 aaa3 bbb3 aaa4 bbb4 aaa5 bbb5 aaa6 bbb6 aaa7\n"
       "1994-01-10,b1\n1994-01-10,c1\n1994-01-10,d1\n",
       {"aaa1 bbb1", "aaa2 bbb2", "aaa3 bbb3", "aaa4 bbb4", "aaa5 bbb5", "aaa6 bbb6", "aaa7", "b1",
        "c1", "*OVERFLOW"},
       {"d1"}},
      {"ColumnFilledTheNextStartsAtItsTop", 4, 20, 2, true,
       "1994-01-10,aaaa bbbb cccc dddd eeee\n1994-01-10,next\n",
       {"aaaa bbbb", "cccc dddd", "eeee", "next", "", ""}, {}},
      {"TwoLineColumnsKeepTheBlankLine", 3, 30, 3, true,
       "1994-01-10,aaaa bbbb cccc\n1994-01-10,next\n",
       {"aaaa bbbb", "cccc", "", "next", "", ""}, {}},
      {"DayFullOnItsLastLine", 4, 20, 2, true,
       "1994-01-10,one\n1994-01-10,bbbb cccc dddd eeee ffff gggg hhhh\n1994-01-10,three\n",
       {"one", "", "", "", "", "*OVERFLOW"},
       {"bbbb cccc dddd eeee ffff gggg hhhh", "three"}},
      {"EmptyEntryMovesNothing", 4, 20, 2, true,
       "1994-01-10,one\n1994-01-10,bbbb cccc dddd eeee ffff gggg hhhh\n1994-01-10,\n"
       "1994-01-10,three\n",
       {"one", "", "", "", "", "*OVERFLOW"},
       {"bbbb cccc dddd eeee ffff gggg hhhh", "three"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Geometry(c.boxWidth, c.boxLines, c.columns);
    spec_.BlankLine_l = c.blankLine;
    tables_.Overflow_r.number = 7;
    OpenDataTable(1, std::string("d") + c.name, "Date:D,Text:A80\n" + c.data);
    Lines frame = Draw();
    EXPECT_EQ(DayLines(frame, 1), c.lines);
    std::vector<kit::OverflowRecord> got = ReadOverflow();
    ASSERT_EQ(got.size(), c.overflow.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_EQ(got[i].text, c.overflow[i]);
      EXPECT_EQ(got[i].no, static_cast<int16_t>(8 + i));
      EXPECT_TRUE(eng_vmt::DateEqual(got[i].date, kit::Day1));
    }
    PX(paradox::PXTblClose(tables_.DataTbl[1]));
  }
}

// Indents longer than a text column less 3 are dropped for the run.
TEST_F(WeeklyTest, WideIndentsAreDropped) {
  Geometry(20, 4, 2);  // columns of 9: an indent may have 6 characters
  cells_[1].Active = false;  // no data is read
  spec_.DataTables_i = 2;
  spec_.Indent_a[1] = std::string(6, ' ');
  spec_.Indent_a[2] = std::string(7, ' ');
  Draw();
  EXPECT_EQ(spec_.Indent_a[1], std::string(6, ' '));
  EXPECT_EQ(spec_.Indent_a[2], "");
}

// A geometry the line array or the columns cannot hold is refused before
// anything is written.
TEST_F(WeeklyTest, RefusesBandsWithoutRoom) {
  struct Case {
    const char* name;
    int16_t boxWidth, boxLines, columns;
    int code;
  } cases[] = {
      {"NoTextLine", 10, 1, 1, 201},
      {"OneTextLine", 10, 2, 1, 0},
      {"ColumnsWithoutWidth", 4, 4, 4, 201},
      {"ColumnsOfOneCharacter", 8, 4, 4, 0},
      {"TwoColumnsOf128Lines", 10, 129, 2, 201},
      {"TwoColumnsOf127Lines", 10, 128, 2, 0},
      {"MaxLinesInOneColumn", 10, 256, 1, 0},
      {"BeyondMaxLinesInOneColumn", 10, 257, 1, 201},
      {"MaxLinesInFiveColumns", 30, 52, 5, 0},
      {"BeyondMaxLinesInFiveColumns", 30, 53, 5, 201},
      {"NoColumns", 10, 4, 0, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Fresh();
    Geometry(c.boxWidth, c.boxLines, c.columns);
    const int failure = kit::FailureOf([&] {
      weekly::DrawWeekly(spec_, Read(spec_, tables_, cells_, "t"), sizes_, spec_.Indent_a,
                         tables_.files, tables_.Overflow_r);
    });
    const int code = failure < 0 ? 0 : failure;
    EXPECT_EQ(code, c.code);
    if (code != 0) {
      EXPECT_TRUE(Written(tables_.files.Calendar_f).empty());
    }
  }
}

}  // namespace
