#include "kalvento/retrieve.h"

#include <gtest/gtest.h>

#include <vector>

#include "kalvento/numformat.h"
#include "paradox/px.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"

namespace {

using kit::Day1;

class RetrieveTest : public kit::RunTest {
 protected:
  RetrieveTest() : RunTest({.engine = true, .cell1 = true}) {}
  // Every entry that table t yields for `date`.
  std::vector<std::string> All(DateRec date, int16_t t) {
    std::vector<std::string> texts;
    std::string text;
    while (retrieve::RetrieveData(spec_, tables_, date, t, text)) texts.push_back(text);
    return texts;
  }
};

using Texts = std::vector<std::string>;

TEST_F(RetrieveTest, SameDayEntriesOfTwoTablesInTableOrder) {
  OpenDataTable(1, "d3",
                "Date:D,Text:A20\n1994-01-10,one\n1994-01-10,two\n1994-01-10,three\n"
                "1994-01-11,later\n");
  OpenDataTable(2, "d4", "Date:D,Text:A20\n1994-01-10,four\n");
  Texts got = All(Day1, 1);
  for (const std::string& s : All(Day1, 2)) got.push_back(s);
  EXPECT_EQ(got, (Texts{"one", "two", "three", "four"}));
  // The next day's record waits in the buffer.
  EXPECT_EQ(tables_.CurrDataRec_i[1], 4);
  EXPECT_EQ(All(DateRec{1, 11, 1994}, 1), Texts{"later"});
}

TEST_F(RetrieveTest, RecordAfterLastDayIsNeverConsumed) {
  OpenDataTable(1, "d3", "Date:D,Text:A20\n1994-02-01,feb\n");
  for (int16_t day = 1; day <= 31; ++day) {
    EXPECT_TRUE(All(DateRec{1, day, 1994}, 1).empty());
  }
  EXPECT_EQ(tables_.CurrDataRec_i[1], 1);
}

// Records of days not asked for (a weekday not shown, a blank date) are
// passed over for good.
TEST_F(RetrieveTest, RecordsOfDaysNotShownAreSkipped) {
  OpenDataTable(1, "d3",
                "Date:D,Text:A20\n1994-01-08,sat\n1994-01-09,sun\n,nodate\n1994-01-10,mon\n"
                "1994-01-12,wed\n");
  EXPECT_EQ(All(Day1, 1), Texts{"mon"});
  EXPECT_EQ(tables_.CurrDataRec_i[1], 5);
  EXPECT_TRUE(All(DateRec{1, 13, 1994}, 1).empty());  // wed passed over
  EXPECT_EQ(tables_.CurrDataRec_i[1], 6);
}

// Once used up, the table is not touched again: closing it behind the
// reader's back makes any engine call fail.
TEST_F(RetrieveTest, UsedUpTableMakesNoEngineCall) {
  OpenDataTable(1, "d3", "Date:D,Text:A20\n1994-01-09,a\n1994-01-10,b\n");
  EXPECT_EQ(All(Day1, 1), Texts{"b"});
  EXPECT_EQ(tables_.CurrDataRec_i[1], 3);
  eng_vmt::PX(paradox::PXTblClose(tables_.DataTbl[1]));
  EXPECT_TRUE(All(DateRec{1, 11, 1994}, 1).empty());
  EXPECT_TRUE(All(DateRec{12, 31, 1999}, 1).empty());
  EXPECT_EQ(tables_.CurrDataRec_i[1], 3);
}

// The same skip when the last record lies before the day asked for.
TEST_F(RetrieveTest, TableUsedUpWhileSkipping) {
  OpenDataTable(1, "d3", "Date:D,Text:A20\n1994-01-01,a\n1994-01-02,b\n");
  EXPECT_TRUE(All(Day1, 1).empty());
  EXPECT_EQ(tables_.CurrDataRec_i[1], 3);
}

// One column's format for a join case.
struct Col {
  std::string lead, trail, align = "Left";
  int16_t width = 0, digits = 0, decimals = 0;
};

// A record of up to three columns and the entry text it gives.
struct JoinCase {
  const char* name;
  std::string header;  // the columns after the date
  std::string values;  // the values after the date
  std::vector<Col> cols;
  std::string expected;
};

TEST_F(RetrieveTest, FieldsJoinedByTheirFormats) {
  const std::string long200(200, 'x');
  const std::vector<JoinCase> cases = {
      {"Meeting3h", "What:A20,Hours:S", "Meeting,3", {{}, {"0", "h", "Left", 4, 2}},
       "Meeting3h"},
      {"EmptyLeadGivesBlank", "What:A20,Hours:S", "Meeting,3", {{}, {"", "h", "Left", 4, 2}},
       "Meeting 3h"},
      {"BlankAlphaWithLeadTrail", "What:A20,Note:A20", "x,", {{}, {"(", ")"}}, "x ()"},
      {"BlankFirstColumnNoBlankBefore", "Note:A20,What:A20", ",y", {{}, {}}, "y"},
      {"BlankMiddleColumnJoinedWithBlank", "A:A9,B:A9,C:A9", "a,,c", {{}, {}, {}}, "a  c"},
      {"AlphaLeadZeroGluesTrail", "A:A9,B:A9", "12,kg", {{}, {"0", "!"}}, "12kg!"},
      {"RightAlignedNumberPadded", "Item:A9,Amount:S", "Item,5", {{}, {"", "", "Right", 4, 2}},
       "Item    5"},
      {"BlankShortLeft", "Item:A9,Amount:S", "Item,", {{}, {"0", "", "Left", 4, 2}}, "Item"},
      {"BlankCurrencyRight", "Item:A9,Amount:$", "Item,", {{}, {"", "", "Right", 6, 2, 2}},
       "Item       "},
      {"NumberWithDecimals", "N:N", "2.5", {{"", "", "Left", 6, 2, 2}}, "2,50"},
      {"DateColumnGivesEmptyPiece", "What:A9,When:D", "x,1994-01-01", {{}, {}}, "x "},
      {"CutAt255", "A:A200,B:A200", long200 + "," + long200, {{}, {}},
       long200 + " " + std::string(54, 'x')},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.name);
    Restart();
    OpenDataTable(1, std::string("j") + c.name,
                  "Date:D," + c.header + "\n1994-01-10," + c.values + "\n");
    for (size_t f = 0; f < c.cols.size(); ++f) {
      FormatRec& fmt = spec_.FormatData_r[1][f + 1];
      fmt.Lead_a = c.cols[f].lead;
      fmt.Trail_a = c.cols[f].trail;
      numformat::SetAlign(fmt, c.cols[f].align);
      fmt.width_i = c.cols[f].width;
      fmt.digits_i = c.cols[f].digits;
      fmt.decimals_i = c.cols[f].decimals;
    }
    EXPECT_EQ(All(Day1, 1), Texts{c.expected});
    eng_vmt::PX(paradox::PXTblClose(tables_.DataTbl[1]));
  }
}

// A column whose type text is empty is not shown, even when the table has it.
TEST_F(RetrieveTest, ColumnsWithoutTypeAreLeftOut) {
  OpenDataTable(1, "d3", "Date:D,A:A9,B:A9,C:A9\n1994-01-10,a,b,c\n");
  spec_.FormatData_r[1][2].FieldType_a.clear();
  EXPECT_EQ(All(Day1, 1), Texts{"a c"});
}

}  // namespace
