/*
 * Runs the language reader and the holiday scan against real tables made from CSV text in the
 * test's own directory. Open and OpenHolidays make and open them, and Next advances the scan and
 * renders the holiday held as a short string. The scan's position lives in tables_, so successive
 * Next calls in a test build on each other.
 */
#include "kalvento/language.h"

#include <gtest/gtest.h>

#include "base/failure.h"
#include "kalvento/runfiles.h"
#include "tests/kit.h"
#include "units/eng_vmt.h"

namespace {

using eng_vmt::PX;

class LanguageTest : public kit::RunTest {
 protected:
  LanguageTest() : RunTest({.privateDir = true, .engine = true}) {}

  paradox::TableHandle Open(const std::string& name, const std::string& csv) {
    kit::MakeTable(dir_ + name, csv);
    paradox::TableHandle t = 0;
    PX(paradox::PXTblOpen(dir_ + name, t, 0, false));
    return t;
  }

  // Opens a holiday table and reads its first record, as a run does.
  void OpenHolidays(const std::string& rows) {
    kit::MakeTable(dir_ + "holidays", "Date:D,Name:A30\n" + rows);
    runfiles::OpenHolidays(tables_, dir_ + "holidays");
  }

  // The holiday held after advancing to `date`, as "name@day" or "none".
  std::string Next(int16_t month, int16_t day, int16_t year = 1994) {
    language::GetNextHoliday(DateRec{month, day, year}, tables_);
    const auto& h = tables_.NextHoliday;
    if (h.Date.day == 0) return "none";
    return h.Name + "@" + std::to_string(h.Date.month) + "/" + std::to_string(h.Date.day);
  }

};

TEST_F(LanguageTest, ReadsTheNamedColumnCutToFifteen) {
  std::string csv = "Long:A40\n";
  // Records 1 to 31 carry their own number, so a text stored under a wrong index shows. "Name1-"
  // leaves room for nine letters of the fifteen, "Name10-" for eight.
  for (int i = 1; i <= 31; ++i) csv += "Name" + std::to_string(i) + "-abcdefghijklmnop\n";
  csv += "DAY and more than fifteen\nab\nrecord 34 is never read\n";
  // The column is "Long" in the table: its name is matched without regard to case.
  language::ReadLanguage(Open("lang", csv), "long", spec_);
  EXPECT_EQ(spec_.DOW[1], "Name1-abcdefghi");
  EXPECT_EQ(spec_.DOW[7], "Name7-abcdefghi");
  EXPECT_EQ(spec_.MOY_r[1], "Name8-abcdefghi");
  EXPECT_EQ(spec_.MOY_r[12], "Name19-abcdefgh");
  EXPECT_EQ(spec_.MON_r[12], "Name31-abcdefgh");
  // The date order is stored uncut, unlike the names.
  EXPECT_EQ(spec_.DateOrder_a, "DAY and more than fifteen");
  EXPECT_EQ(spec_.To_a, " ab ");
}

TEST_F(LanguageTest, ShortTableOrMissingColumnEndsTheRun) {
  std::string csv = "English:A20\n";
  for (int i = 1; i <= 32; ++i) csv += "x\n";
  // One record short of 33: the step after record 32 fails.
  paradox::TableHandle t = Open("short", csv);
  EXPECT_THROW(language::ReadLanguage(t, "English", spec_), failure::Failure);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "End of table");
  EXPECT_THROW(language::ReadLanguage(Open("lang", kit::EnglishLanguageCsv()), "Klingon", spec_),
               failure::Failure);
  EXPECT_EQ(eng_vmt::PxErrMsg_a, "Invalid field name");
}

TEST_F(LanguageTest, HolidayScanMovesForwardOnly) {
  OpenHolidays(
      "1993-12-25,Christmas\n"
      "1994-01-01,New Year\n"
      "1994-01-06,Epiphany\n"
      "1994-01-06,Second on the same day\n"
      "1994-01-03,Out of order\n"
      ",Blank date\n"
      "1994-02-14,\n");
  EXPECT_EQ(Next(1, 1), "New Year@1/1");        // earlier holidays passed over
  EXPECT_EQ(Next(1, 1), "New Year@1/1");        // held while on or after the date
  // The holiday held may lie ahead of the date asked for, so holding one does not make that date a
  // holiday.
  EXPECT_EQ(Next(1, 2), "Epiphany@1/6");
  EXPECT_EQ(Next(1, 1), "Epiphany@1/6");        // an earlier date keeps the held one
  EXPECT_EQ(Next(1, 6), "Epiphany@1/6");
  EXPECT_EQ(Next(1, 7), "@2/14");               // same-day, out-of-order and blank passed
  EXPECT_EQ(Next(2, 15), "none");
  // The first miss left the day at 0, so the scan tries the table again and meets its end again.
  EXPECT_EQ(Next(3, 1), "none");                // stays exhausted
}

}  // namespace
