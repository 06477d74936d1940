/*
 * Checks the date functions in two ways: against std::chrono for each day of the years 1 to 9999,
 * and against tables of written-out results for month ends, page starts and captions. The fixture
 * supplies a run set-up with month names, and a test sets the week or date order in it before the
 * call that reads them. Refused input is checked by the failure code that FailureOf returns. Dates
 * are compared field by field, so a 29 February that the calendar lacks can still be expected.
 */
#include "kalvento/dates.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "base/failure.h"
#include "tests/kit.h"

namespace {

namespace chr = std::chrono;
using dates::CalcDate;
using dates::CalcFirstDate;
using dates::DateStr;
using dates::GetDow;
using dates::MonthMaxDays;
using kit::FailureOf;

// Dates as "m/d/y" in failure messages.
std::string Show(const DateRec& d) {
  return std::to_string(d.month) + "/" + std::to_string(d.day) + "/" + std::to_string(d.year);
}

// Same month, day and year.
bool Same(const DateRec& a, const DateRec& b) {
  return a.month == b.month && a.day == b.day && a.year == b.year;
}

// The calendar day `t` as a DateRec.
DateRec FromChrono(chr::sys_days t) {
  const chr::year_month_day ymd{t};
  return {static_cast<int16_t>(unsigned(ymd.month())), static_cast<int16_t>(unsigned(ymd.day())),
          static_cast<int16_t>(int(ymd.year()))};
}

// A year in which February has 29 days for MonthMaxDays but not in the calendar.
bool ExtraLeapDay(int year) { return year % 4 == 0 && year % 100 == 0 && year % 400 != 0; }

// A fresh run set-up with English month names.
class Dates : public kit::RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    // MOY_r is filled from index 1, as the captions read it, out of a list that starts at 0.
    for (int m = 1; m <= 12; ++m) spec_.MOY_r[m] = kit::EnglishMonths[m - 1];
  }
  // Sets the calendar week.
  void Week(int16_t first, int16_t days) {
    // Nothing is checked here, so a test can also set values that the date code must refuse, such
    // as 0 or 8.
    spec_.FirstDOW_i = first;
    spec_.DaysPerWeek_i = days;
  }
};

TEST_F(Dates, WeekdaysAndStepsMatchTheCalendarEveryDay) {
  const chr::sys_days first = chr::year{1} / chr::January / 1;
  const chr::sys_days last = chr::year{9999} / chr::December / 31;
  // The walk follows the real calendar, so it never starts from 29 February 1900; steps out of
  // such a day are in the table of the next test. At its two ends the steps reach 31 December of
  // year 0 and 1 January 10000.
  for (chr::sys_days t = first; t <= last; t += chr::days{1}) {
    const DateRec d = FromChrono(t);
    // c_encoding counts from Sunday = 0, GetDow from Sunday = 1. ASSERT stops at the first wrong
    // day; otherwise one fault could be reported for millions of days.
    ASSERT_EQ(GetDow(d.month, d.day, d.year), chr::weekday{t}.c_encoding() + 1) << Show(d);
    DateRec next, prev;
    CalcDate(d, 1, next);
    CalcDate(d, -1, prev);
    // After 28 February 1900 the calendar has 1 March, but CalcDate must give 29 February, as 1900
    // is divisible by 4.
    const DateRec wantNext = d.month == 2 && d.day == 28 && ExtraLeapDay(d.year)
                                 ? DateRec{2, 29, d.year}
                                 : FromChrono(t + chr::days{1});
    // The same extra day seen from the other side: one day before 1 March 1900 is 29 February.
    const DateRec wantPrev = d.month == 3 && d.day == 1 && ExtraLeapDay(d.year)
                                 ? DateRec{2, 29, d.year}
                                 : FromChrono(t - chr::days{1});
    ASSERT_TRUE(Same(next, wantNext)) << Show(d) << " + 1 gave " << Show(next);
    ASSERT_TRUE(Same(prev, wantPrev)) << Show(d) << " - 1 gave " << Show(prev);
  }
}

TEST_F(Dates, MonthLengthsAndSteps) {
  struct Length {
    int16_t month, year, offset, want;
  };
  // 1900 and 2100 are asked for directly and from a neighbouring month, so the February rule is
  // also tested after the offset is applied. January with -1 and December with 1 cross the year.
  const Length lengths[] = {
      {2, 1996, 0, 29}, {2, 2000, 0, 29}, {2, 1900, 0, 29}, {2, 2100, 0, 29}, {2, 1995, 0, 28},
      {1, 1994, -1, 31}, {12, 1994, 1, 31}, {1, 1900, 1, 29}, {3, 2001, -1, 28}, {3, 2100, -1, 29},
      {4, 1994, 0, 30}, {12, 1995, 1, 31},
  };
  for (const Length& c : lengths)
    EXPECT_EQ(MonthMaxDays(c.month, c.year, c.offset), c.want)
        << c.month << "/" << c.year << " offset " << c.offset;

  struct Step {
    DateRec from;
    int16_t count;
    DateRec want;
  };
  // Rows cover both directions over month and year ends, a count of 0, and the extra day entered
  // and left. In the longer steps, 26 December 1993 plus 8 is day 34, less 31 is 3 January, and
  // 365 days span the whole of 1995.
  const Step steps[] = {
      {{12, 31, 1999}, 1, {1, 1, 2000}},   {{3, 1, 2000}, -1, {2, 29, 2000}},
      {{1, 1, 1995}, -1, {12, 31, 1994}},  {{5, 17, 1994}, 0, {5, 17, 1994}},
      {{2, 28, 1900}, 1, {2, 29, 1900}},   {{2, 29, 1900}, 1, {3, 1, 1900}},
      {{3, 1, 1900}, -1, {2, 29, 1900}},   {{2, 28, 2100}, 1, {2, 29, 2100}},
      {{3, 1, 2100}, -1, {2, 29, 2100}},   {{1, 1, 1995}, 365, {1, 1, 1996}},
      {{1, 1, 1996}, -365, {1, 1, 1995}},  {{12, 26, 1993}, 8, {1, 3, 1994}},
      {{1, 1, 1}, -1, {12, 31, 0}},        {{12, 31, 9999}, 1, {1, 1, 10000}},
  };
  for (const Step& c : steps) {
    DateRec got;
    CalcDate(c.from, c.count, got);
    EXPECT_TRUE(Same(got, c.want)) << Show(c.from) << " by " << c.count << " gave " << Show(got);
  }

  // CalcFirstDate passes one variable as both date and result when it looks for a shown day, so
  // this must work.
  DateRec d{1, 31, 1994};
  CalcDate(d, 1, d);
  EXPECT_TRUE(Same(d, DateRec{2, 1, 1994})) << "result aliasing the date";
}

TEST_F(Dates, WeekdayEdgesAndRangeChecks) {
  // Saturday, Tuesday, Thursday and Monday; 1 March 1900 would be a day later if weekdays also
  // counted a 29 February in that year.
  EXPECT_EQ(GetDow(1, 1, 1994), 7);
  EXPECT_EQ(GetDow(2, 29, 2000), 3);
  EXPECT_EQ(GetDow(3, 1, 1900), 5);
  EXPECT_EQ(GetDow(1, 1, 1), 2);
  // For years up to 0 just the 1..7 range is checked; -32767 is the lowest year GetDow accepts.
  for (int16_t year : {0, -1, -400, -32767}) {
    const int16_t dow = GetDow(1, 1, year);
    EXPECT_TRUE(dow >= 1 && dow <= 7) << "year " << year << " gave " << dow;
  }

  EXPECT_EQ(FailureOf([] { GetDow(13, 1, 1994); }), failure::RangeCheck);
  EXPECT_EQ(FailureOf([] { GetDow(0, 1, 1994); }), failure::RangeCheck);
  EXPECT_EQ(FailureOf([] { GetDow(1, 1, -32768); }), failure::RangeCheck);
  // With offset 0 the month is not wrapped into the next year, so 13 is refused.
  EXPECT_EQ(FailureOf([] { MonthMaxDays(13, 1994, 0); }), failure::RangeCheck);
  // The step into January would need year 32768, which no longer fits 16 bits; the next check does
  // the same at the lower end with -32769.
  EXPECT_EQ(FailureOf([] {
              DateRec d;
              CalcDate({12, 31, 32767}, 1, d);
            }),
            failure::RangeCheck);
  EXPECT_EQ(FailureOf([] {
              DateRec d;
              CalcDate({1, 1, -32768}, -1, d);
            }),
            failure::RangeCheck);
  EXPECT_EQ(FailureOf([&] { DateStr(spec_, "Month", {0, 1, 1994}); }), failure::RangeCheck);
}

TEST_F(Dates, FirstDatesOfPagesAndWeeks) {
  struct Case {
    int16_t first, days;
    PageKind kind;
    DateRec date;
    DateRec want;
  };
  // The weeks are Monday to Friday (2, 5), the full week from Sunday (1, 7) and Saturday alone (7,
  // 1). In the last, Sunday 9 January 1994 has position 2, is not shown, and moves 8 - 2 = 6 days
  // to the 15th. Day keeps a shown date as it is, while the other kinds go back to the start of
  // its week.
  const Case cases[] = {
      {2, 5, PageKind::Monthly, {1, 1, 1994}, {1, 3, 1994}},
      {2, 5, PageKind::Monthly, {1, 31, 1994}, {1, 3, 1994}},
      {2, 5, PageKind::Specified, {1, 12, 1994}, {1, 10, 1994}},
      {2, 5, PageKind::Day, {1, 9, 1994}, {1, 10, 1994}},
      {2, 5, PageKind::Day, {1, 8, 1994}, {1, 10, 1994}},
      {2, 5, PageKind::Day, {1, 12, 1994}, {1, 12, 1994}},
      {2, 5, PageKind::Weekly, {1, 8, 1994}, {1, 10, 1994}},
      {2, 5, PageKind::Weekly, {1, 14, 1994}, {1, 10, 1994}},
      {1, 7, PageKind::Monthly, {1, 1, 1994}, {12, 26, 1993}},
      {1, 7, PageKind::Monthly, {1, 20, 1994}, {12, 26, 1993}},
      {1, 7, PageKind::Day, {1, 20, 1994}, {1, 20, 1994}},
      {7, 1, PageKind::Day, {1, 2, 1994}, {1, 8, 1994}},
      {7, 1, PageKind::Weekly, {1, 8, 1994}, {1, 8, 1994}},
      {7, 1, PageKind::Weekly, {1, 9, 1994}, {1, 15, 1994}},
  };
  for (const Case& c : cases) {
    Week(c.first, c.days);
    DateRec got;
    CalcFirstDate(spec_, c.kind, c.date, got);
    EXPECT_TRUE(Same(got, c.want)) << static_cast<int>(c.kind) << " " << Show(c.date) << " with " << c.first << "/"
                                   << c.days << " gave " << Show(got);
  }

  for (int16_t first = 1; first <= 7; ++first) {
    Week(first, 7);
    for (int16_t dow = 1; dow <= 7; ++dow) {
      const int16_t pos = dates::WeekPos(spec_, dow);
      // Turns the position back into a weekday for all 49 pairs: with first 3 and weekday 1 the
      // position is 6, and (3 - 1 + 6 - 1) % 7 + 1 is 1 again.
      EXPECT_EQ((first - 1 + pos - 1) % 7 + 1, dow) << "first " << first << " dow " << dow;
    }
  }

  // Each pair has one value outside 1..7, either the first weekday or the number of shown days, so
  // both checks are reached.
  const std::pair<int16_t, int16_t> refused[] = {{2, 0}, {2, -5}, {0, 5}, {8, 5}, {2, 8}};
  for (const auto& [first, days] : refused) {
    Week(first, days);
    EXPECT_EQ(FailureOf([&] {
                DateRec d;
                CalcFirstDate(spec_, PageKind::Day, {1, 9, 1994}, d);
              }),
              failure::RangeCheck)
        << first << "/" << days;
  }
}

TEST_F(Dates, Captions) {
  struct Case {
    const char* format;
    const char* order;
    DateRec date;
    const char* want;
  };
  // Format and order are compared exactly: "month" gives a full date and "day" leaves the month
  // first. "Month" ignores the order and the day, and year 5 is written without padding.
  const Case cases[] = {
      {"Month", "DAY", {1, 5, 1994}, "January 1994"},
      {"Month", "", {12, 5, 1994}, "December 1994"},
      {"Full", "DAY", {1, 5, 1994}, "5 January 1994"},
      {"Full", "day", {1, 5, 1994}, "January 5, 1994"},
      {"Full", "", {11, 25, 2001}, "November 25, 2001"},
      {"month", "", {1, 5, 1994}, "January 5, 1994"},
      {"Full", "DAY", {3, 1, 5}, "1 March 5"},
  };
  for (const Case& c : cases) {
    spec_.DateOrder_a = c.order;
    EXPECT_EQ(DateStr(spec_, c.format, c.date), c.want) << c.format << " " << c.order;
  }
}

}  // namespace
