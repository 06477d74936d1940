// Data and holiday tables out of date order, made by the table tool and
// run through the built program: every record shows on its date, records
// of one date in table order, exactly as from the same table sorted by
// date; standard error names each table and its first record out of order,
// and the run succeeds.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tests/kit.h"

namespace {

// The calendar file, the print file and the overflow table of a run.
std::string Outputs(const std::string& dir) {
  return kit::ReadFile(dir + "xxkvent1.sc") + kit::ReadFile(dir + "xxkvent2.sc") +
         kit::DumpTable(dir + "xxovflow");
}

// Runs the default calendar with holidays on data tables `data` and
// holiday table `holidays`; fails the test unless it succeeds.
kit::RunResult RunWith(const std::string& dir, const std::vector<std::string>& data,
                       const std::string& holidays) {
  kit::SpecTable spec;
  spec.Set("Holidays", "Yes").Records(static_cast<int>(data.size()));
  kit::MakeRun(dir, spec, data);
  kit::MakeTable(dir + "holidays", holidays);
  kit::RunResult r = kit::Calendar(dir);
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_FALSE(kit::Exists(dir + "xxxxkve.sc")) << kit::ReadFile(dir + "xxxxkve.sc");
  return r;
}

TEST(TableOrder, TablesOutOfOrderShowEveryRecordOnItsDate) {
  const std::string header = "Date:D,Text:A20\n";
  // In table order, then the same records sorted by date (stable).
  const std::string data = header + "1994-01-20,Late\n1994-01-05,Meeting\n1994-01-05,Second\n"
                                    "1994-01-03,Early\n1994-01-20,Later\n1994-02-10,Next month\n";
  const std::string dataSorted = header + "1994-01-03,Early\n1994-01-05,Meeting\n1994-01-05,Second\n"
                                          "1994-01-20,Late\n1994-01-20,Later\n1994-02-10,Next month\n";
  const std::string second = header + "1994-01-05,Other table\n1994-01-06,Next day\n";
  const std::string holidays = "Date:D,Name:A20\n1994-01-17,King Day\n1994-01-01,New Year\n"
                               "1994-01-17,Same day\n";
  const std::string holidaysSorted = "Date:D,Name:A20\n1994-01-01,New Year\n1994-01-17,King Day\n"
                                     "1994-01-17,Same day\n";

  std::string sorted = kit::TempDir();
  kit::RunResult r = RunWith(sorted, {dataSorted, second}, holidaysSorted);
  EXPECT_EQ(r.err, "");  // tables in order: no word
  const std::string expected = Outputs(sorted);
  for (const char* text : {"Early", "Meeting", "Second", "Late", "Later", "New Year", "King Day"})
    EXPECT_NE(expected.find(text), std::string::npos) << text;

  std::string unsorted = kit::TempDir();
  r = RunWith(unsorted, {data, second}, holidays);
  EXPECT_EQ(Outputs(unsorted), expected);
  EXPECT_EQ(r.err, "kalvento: table " + unsorted + "in3 (data table 1; \"Input\" is \"in\"): "
                   "record 2, dated 1994-01-05, is before record 1, dated 1994-01-20: "
                   "the table is read in date order\n"
                   "kalvento: table " + unsorted + "holidays (the holiday table, as \"Holidays\" "
                   "is \"Yes\"; \"SDir\" is \"" + unsorted + "\"): record 2, dated 1994-01-01, is "
                   "before record 1, dated 1994-01-17: the table is read in date order\n");
}

}  // namespace
