#include "kalvento/pageloop.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "kalvento/driver.h"
#include "kalvento/endrun.h"
#include "tests/kit.h"

namespace {

// What a writer was handed: the calendar, each page, and whether it ended.
struct Seen {
  int begins = 0, ends = 0;
  walk::Calendar calendar;
  std::vector<walk::Page> pages;
};

// A writer that keeps everything it is handed in `seen`.
walk::Writer Keeper(Seen& seen) {
  return {[&](const walk::Calendar& c) {
            ++seen.begins;
            seen.calendar = c;
          },
          [&](const walk::Page& p) { seen.pages.push_back(p); }, [&] { ++seen.ends; }, {}};
}

// One entry or holiday of a day as text, to compare walks by.
std::vector<std::string> Describe(const std::vector<walk::Page>& pages) {
  std::vector<std::string> out;
  for (const walk::Page& p : pages) {
    out.push_back("page " + p.title + " " + std::to_string(p.rows) + "x" +
                  std::to_string(p.columns));
    for (const walk::Day& d : p.days) {
      const DateRec& date = d.cell.Date;
      std::string day = std::to_string(date.month) + "/" + std::to_string(date.day) +
                        (d.cell.Active ? " active" : "") + (d.cell.Shade ? " shaded" : "");
      if (d.holiday) day += " holiday [" + *d.holiday + "]";
      for (const walk::Entry& e : d.entries)
        day += " " + std::to_string(e.table) + ":" + std::to_string(e.record) + " [" + e.text + "]";
      out.push_back(day);
    }
  }
  return out;
}

class PageLoopTest : public kit::RunTest {
 protected:
  PageLoopTest() : RunTest({.privateDir = true, .engine = true}) {}
  // A run of two data tables, the second with a number column, and two
  // holidays (one without a name), 3 to 16 January 1994 as the
  // specification table gives it, Monday first, five days a week, two weeks a
  // page (for a specified range).
  // The tables are made in a directory of their own (named by `kind` and
  // `name`), the run's private one; `more` are rows added to table 1.
  void MakeTables(const std::string& kind, const std::string& name = "",
                  const std::string& more = "") {
    run_ = dir_ + kind + name + "/";
    std::filesystem::create_directory(run_);
    spec_.command.PrivDir_a = run_;
    endrun::SetErrorDir(run_);
    kit::SpecTable spec;
    spec.Records(2)
        .Set("Calendar-Month", "")
        .Set(kind, "\xE2\x88\x9A")
        .Set("BeginDate", "1994-01-03")
        .Set("EndDate", "1994-01-16")
        .Set("FirstDOW", "2")
        .Set("DaysPerWeek", "5")
        .Set("Holidays", "Yes")
        .Set("Field 2", "Count", 2)
        .Set("LeadChar2", "#", 2);
    kit::MakeRun(run_, spec,
                 {"Date:D,Text:A20\n1993-12-31,Before\n1994-01-04,Staff\n1994-01-04,Lunch\n"
                  "1994-01-09,Sunday\n1994-01-12,Later\n" +
                      more,
                  "Date:D,Text:A20,Count:N\n1994-01-04,Beds,12\n1994-01-20,After,1\n"});
    kit::MakeTable(run_ + "holidays", "Date:D,Name:A30\n1994-01-06,Epiphany\n1994-01-11,\n");
  }
  // Runs the calendar in this process, as call type C does, with `writer`
  // when it has a page function.
  void RunCalendar(const walk::Writer& writer) {
    std::vector<walk::Writer> writers;
    if (writer.page) writers.push_back(writer);
    driver::Calendar(spec_.command, "4", writers);
  }
  std::string run_;
};

TEST_F(PageLoopTest, PagesDaysAndEntriesOfASpecifiedRun) {
  MakeTables("Calendar-Spec");
  Seen seen;
  RunCalendar(Keeper(seen));
  EXPECT_EQ(seen.begins, 1);
  EXPECT_EQ(seen.ends, 1);
  EXPECT_EQ(seen.calendar.title, "Plan");
  EXPECT_EQ(seen.calendar.kind, PageKind::Specified);
  EXPECT_EQ(seen.calendar.firstDow, 2);
  EXPECT_EQ(seen.calendar.daysPerWeek, 5);
  EXPECT_EQ(seen.calendar.dayNames[2], "Monday");
  EXPECT_EQ(seen.calendar.monthNames[1], "January");
  EXPECT_EQ(seen.calendar.shortMonthNames[12], "Dec");
  EXPECT_EQ(seen.calendar.tableNames, (std::vector<std::string>{"", "in3", "in4"}));
  // The data widen the range to 31 December and 20 January; the entry of a
  // hidden Sunday is passed over (record 4), the others keep their record
  // numbers; the number is formatted once, with its lead; a holiday
  // without a name is a holiday all the same; shaded days get no entries.
  const std::vector<std::string> want = {
      "page December 31, 1993 to January 7, 1994 2x5",
      "12/27 shaded",
      "12/28 shaded",
      "12/29 shaded",
      "12/30 shaded",
      "12/31 active 1:1 [Before]",
      "1/3 active",
      "1/4 active 1:2 [Staff] 1:3 [Lunch] 2:1 [Beds #12]",
      "1/5 active",
      "1/6 active holiday [Epiphany]",
      "1/7 active",
      "page January 10, 1994 to January 20, 1994 2x5",
      "1/10 active",
      "1/11 active holiday []",
      "1/12 active 1:5 [Later]",
      "1/13 active",
      "1/14 active",
      "1/17 active",
      "1/18 active",
      "1/19 active",
      "1/20 active 2:2 [After #1]",
      "1/21 shaded",
  };
  EXPECT_EQ(Describe(seen.pages), want);
}

TEST_F(PageLoopTest, TheTablesAloneWalkAsTheCalendarRunDoes) {
  for (const char* kind : {"Calendar-Month", "Calendar-Spec", "Calendar-Week", "Calendar-Day"}) {
    SCOPED_TRACE(kind);
    MakeTables(kind);
    const std::string overflow = kit::ReadFile(run_ + "xxovflow.db");
    Seen tablesOnly;
    pageloop::WalkTables(spec_.command, {Keeper(tablesOnly)});
    // Neither calendar file is made, nothing goes to the overflow table.
    EXPECT_FALSE(kit::Exists(run_ + TextFile_a));
    EXPECT_FALSE(kit::Exists(run_ + PrintFile_a));
    EXPECT_EQ(kit::ReadFile(run_ + "xxovflow.db"), overflow);
    tables_ = RunTables{};
    Seen run;
    RunCalendar(Keeper(run));
    EXPECT_EQ(tablesOnly.begins, 1);
    EXPECT_EQ(tablesOnly.ends, 1);
    EXPECT_EQ(tablesOnly.calendar.kind, run.calendar.kind);
    EXPECT_EQ(tablesOnly.calendar.tableNames, run.calendar.tableNames);
    EXPECT_FALSE(run.pages.empty());
    EXPECT_EQ(Describe(tablesOnly.pages), Describe(run.pages));
    EXPECT_TRUE(kit::Exists(run_ + TextFile_a));
  }
}

// What a calendar run leaves: its calendar and print files and the
// records of its overflow table.
std::vector<std::string> Outputs(const std::string& dir) {
  const kit::RunResult dump = kit::Run({kit::KvtableBin(), "dump", dir + "xxovflow.db"});
  EXPECT_EQ(dump.status, 0) << dump.err;
  return {kit::ReadFile(dir + TextFile_a), kit::ReadFile(dir + PrintFile_a), dump.out};
}

// With no other writer the text calendar hands one day's entries on from
// box to box; with one it keeps the page whole: the same files either way.
TEST_F(PageLoopTest, TheCalendarFilesAreTheSameWithOrWithoutOtherWriters) {
  // A day of more entries than its box holds, so that some overflow.
  std::string full;
  for (int i = 1; i <= 80; ++i) full += "1994-01-13,entry number " + std::to_string(i) + "\n";
  for (const char* kind : {"Calendar-Month", "Calendar-Spec", "Calendar-Week", "Calendar-Day"}) {
    SCOPED_TRACE(kind);
    MakeTables(kind, "-alone", full);
    RunCalendar({});
    const std::string alone = run_;
    tables_ = RunTables{};
    MakeTables(kind, "-kept", full);
    Seen seen;
    RunCalendar(Keeper(seen));
    const std::vector<std::string> outputs = Outputs(alone);
    EXPECT_EQ(outputs, Outputs(run_));
    EXPECT_NE(outputs[2].find("entry number 80"), std::string::npos) << "nothing overflowed";
  }
}

}  // namespace
