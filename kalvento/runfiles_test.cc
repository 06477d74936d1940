/*
 * Runs the set-up of a calendar run against small tables made in a private directory and checks
 * what it leaves behind. Each test describes a specification table, lets kit::MakeRun write it
 * with the data tables, then calls Initialize, which reads the specification, opens the run's
 * files and closes them again. The results are read from the fixture's spec_, tables_, first_ and
 * last_, and from the files on disk.
 */
#include "kalvento/runfiles.h"

#include <gtest/gtest.h>

#include "kalvento/spectable.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"
#include "units/outfile.h"

namespace {

const std::string Data = "Date:D,Text:A20\n";

class RunFilesTest : public kit::RunTest {
 protected:
  RunFilesTest() : RunTest({.privateDir = true, .engine = true}) {}

  // Runs the whole set-up; returns the failure code, or -1.
  int Initialize() {
    // The order matters: OpenRunFiles works on the spec and dates that ReadSpecTable filled.
    // CloseRunFiles leaves the direct destination open, so Calendar2_f is closed separately before
    // a test reads that file. A failure skips the remaining steps.
    return kit::FailureOf([&] {
      spec_ = spectable::ReadSpecTable(spec_.command, kind_, first_, last_);
      runfiles::OpenRunFiles(spec_, tables_, first_, last_);
      runfiles::CloseRunFiles(spec_, tables_);
      outfile::Close(tables_.files.Calendar2_f);
    });
  }

  std::optional<PageKind> kind_;
  DateRec first_, last_;
};

bool Is(const DateRec& d, int year, int month, int day) {
  return d.year == year && d.month == month && d.day == day;
}

// The blank begin date takes the earliest record of the three tables, 1994-02-01 from the second.
// The latest record, 1994-10-15, lies before the given end 1994-12-31, so the end stays and
// EndDate_l is false.
TEST_F(RunFilesTest, RangeIsWidenedByEveryTableButNeverCut) {
  kit::SpecTable spec;
  spec.Records(3).Set("BeginDate", "").Set("EndDate", "1994-12-31");
  kit::MakeRun(dir_, spec,
                    {Data + "1994-03-03,a\n1994-05-01,b\n", Data + "1994-02-01,c\n1994-10-15,d\n",
                     Data + "1994-03-20,e\n"});
  ASSERT_EQ(Initialize(), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_TRUE(Is(first_, 1994, 2, 1));
  EXPECT_TRUE(Is(last_, 1994, 12, 31));
  EXPECT_TRUE(spec_.BeginDate_l);
  EXPECT_FALSE(spec_.EndDate_l);
  EXPECT_EQ(kind_, PageKind::Monthly);
  EXPECT_EQ(tables_.TotalDataRecs_i[1], 2);
  EXPECT_EQ(tables_.TotalDataRecs_i[3], 1);
  EXPECT_EQ(tables_.CurrDataRec_i[2], 1);

  Restart();
  kit::SpecTable given;
  // No record falls in June; the records of 1 January and 4 July push the given range out on both
  // sides.
  given.Set("BeginDate", "1994-06-01").Set("EndDate", "1994-06-30");
  kit::MakeRun(dir_, given, {Data + "1994-01-01,a\n1994-07-04,b\n"});
  ASSERT_EQ(Initialize(), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_TRUE(Is(first_, 1994, 1, 1));
  EXPECT_TRUE(Is(last_, 1994, 7, 4));
}

TEST_F(RunFilesTest, LanguageAndHolidayTablesByNetFlag) {
  std::string sys = kit::TempDir();
  kit::SpecTable spec;
  spec.Set("SDir", sys).Set("Holidays", "Yes");
  kit::MakeRun(dir_, spec, {Data + "1994-01-05,a\n"});
  kit::MakeTable(sys + "LANGUAGE", kit::EnglishLanguageCsv());  // found case-insensitively
  kit::MakeTable(sys + "holidays", "Date:D,Name:A30\n1994-01-01,New Year\n");
  // With no private language.db, the texts checked below can come only from the table in sys.
  std::remove((dir_ + "language.db").c_str());
  ASSERT_EQ(Initialize(), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(spec_.DOW[1], "Sunday");
  EXPECT_EQ(spec_.MOY_r[12], "December");
  EXPECT_EQ(spec_.MON_r[1], "Jan");
  EXPECT_EQ(spec_.DateOrder_a, "MONTH");
  EXPECT_EQ(spec_.To_a, " to ");
  EXPECT_EQ(tables_.NextHoliday.Name, "New Year");

  Restart();
  kit::SpecTable net;
  // The shared tables in sys still exist and are still named by SDir, so reading Epiphany instead
  // of New Year shows that the net flag chose in1 and in2. "Other" picks a different language
  // column, hence "So" and " til ".
  net.Set("Net", "z").Set("SDir", sys).Set("Holidays", "Yes").Set("Language", "Other");
  kit::MakeRun(dir_, net, {Data + "1994-01-05,a\n"});
  kit::MakeTable(dir_ + "in1", kit::EnglishLanguageCsv());
  kit::MakeTable(dir_ + "in2", "Date:D,Name:A30\n1994-01-06,Epiphany\n");
  ASSERT_EQ(Initialize(), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(spec_.DOW[1], "So");
  EXPECT_EQ(spec_.To_a, " til ");
  EXPECT_EQ(tables_.NextHoliday.Name, "Epiphany");
}

TEST_F(RunFilesTest, SetupStringGoesToThePrintFileAndThePortOnly) {
  struct Case {
    std::string dest, field;
    // The literal is split because E is a hex digit: "\x1BE" would be read as a single escape.
    std::string direct;
  } cases[] = {{"P", "Port", "\x1B" "E"}, {"F", "OutputFile", ""}};
  for (const auto& c : cases) {
    Restart();
    kit::SpecTable spec;
    // The set-up text holds a backslash, the decimal code 27 and E, which must arrive as the two
    // bytes ESC and E.
    spec.Set("Dest", c.dest).Set(c.field, dir_ + "direct").Set("SetupString", "\\27E");
    kit::MakeRun(dir_, spec, {Data + "1994-01-05,a\n"});
    ASSERT_EQ(Initialize(), -1) << eng_vmt::PxErrMsg_a;
    EXPECT_EQ(kit::ReadFile(dir_ + "xxkvent2.sc"), "\x1B" "E");
    EXPECT_EQ(kit::ReadFile(dir_ + "xxkvent1.sc"), "");
    EXPECT_EQ(kit::ReadFile(dir_ + "direct"), c.direct) << c.dest;
  }
}

// Slot 1 is the Text column, typed without being asked for; slot 3 is typed because "Field 3"
// names Amount; slot 2 stays empty as no field 2 is named.
TEST_F(RunFilesTest, FieldTypesOnlyForShownColumns) {
  kit::SpecTable spec;
  spec.Set("Field 3", "Amount");
  kit::MakeRun(dir_, spec, {"Date:D,Text:A20,Count:S,Amount:$\n1994-01-05,a,1,2.5\n"});
  ASSERT_EQ(Initialize(), -1) << eng_vmt::PxErrMsg_a;
  EXPECT_EQ(spec_.FormatData_r[1][1].FieldType_a, "A20");
  EXPECT_EQ(spec_.FormatData_r[1][2].FieldType_a, "");
  EXPECT_EQ(spec_.FormatData_r[1][3].FieldType_a, "$");
}

// Table failures give code 0 with the engine's message; the unknown destination gives 201 and no
// message. "SS" is refused because only an exact single letter counts.
TEST_F(RunFilesTest, Refusals) {
  struct Case {
    std::string what;
    kit::SpecTable spec;
    std::vector<std::string> data;
    int code;
    std::string message;
  } cases[] = {
      {"missing data table", kit::SpecTable().Records(2), {Data + "1994-01-05,a\n"}, 0,
       "Table was not found"},
      {"missing language column", kit::SpecTable().Set("Language", "Klingon"),
       {Data + "1994-01-05,a\n"}, 0, "Invalid field name"},
      {"empty data table", kit::SpecTable(), {Data}, 0, "Operation on empty table"},
      {"unknown destination", kit::SpecTable().Set("Dest", "SS"), {Data + "1994-01-05,a\n"},
       201, ""},
      {"blank dates only", kit::SpecTable().Set("BeginDate", "").Set("EndDate", ""),
       {Data + ",a\n"}, 0, "Invalid date given"},
  };
  for (auto& c : cases) {
    Restart();
    // A directory for each case keeps tables made for one case from satisfying the next.
    std::string dir = kit::TempDir();
    spec_.command.PrivDir_a = dir;
    kit::MakeRun(dir, c.spec, c.data);
    EXPECT_EQ(Initialize(), c.code) << c.what;
    EXPECT_EQ(eng_vmt::PxErrMsg_a, c.message) << c.what;
  }
}

}  // namespace
