/*
 * Takes weekdays from std::chrono but steps dates by its own month lengths, one day at a time, and
 * builds page starts and captions on top. CalcFirstDate finds a date's place in the week through
 * GetDow and WeekPos, then moves it with CalcDate, which asks MonthMaxDays where a month ends.
 * Stepping passes through 29 February 1900, which GetDow counts as 1 March. No state is kept
 * between calls.
 */
#include "kalvento/dates.h"

#include <chrono>
#include <cstdint>

#include "base/failure.h"
#include "units/format.h"

namespace dates {

namespace {

namespace chr = std::chrono;

// `v` as a 16-bit value; a value outside that range ends the run.
int16_t Narrow(int v) {
  failure::RequireIn(v, INT16_MIN, INT16_MAX);
  return static_cast<int16_t>(v);
}

// Days of month `month` (1..12) in a common year, such as year 1.
int16_t CommonMonthLength(int month) {
  const chr::year_month_day_last last = chr::year{1} / chr::month(unsigned(month)) / chr::last;
  return static_cast<int16_t>(unsigned(last.day()));
}

// Name of month `month` from the language table.
const std::string& MonthName(const RunSpec& spec, int16_t month) {
  failure::RequireIn(month, 1, 12);
  return spec.MOY_r[month];
}

}  // namespace

int16_t GetDow(int16_t month, int16_t day, int16_t year) {
  failure::RequireIn(month, 1, 12);
  // std::chrono years run from -32767 to 32767, so -32768 is refused although it fits int16_t.
  failure::RequireIn(year, int{chr::year::min()}, int{chr::year::max()});
  // A day beyond the month's length counts on from its first day.
  const chr::sys_days first = chr::year{year} / chr::month(unsigned(month)) / 1;
  const chr::weekday weekday{first + chr::days{day - 1}};
  return static_cast<int16_t>(weekday.c_encoding() + 1);
}

int16_t MonthMaxDays(int16_t month, int16_t year, int16_t offset) {
  int m = month + offset;
  int y = year;
  // Only a nonzero offset wraps: month 13 with offset 0 stays 13 and fails the range check below.
  if (offset != 0 && m < 1) {
    m = 12;
    y = year - 1;
  } else if (offset != 0 && m > 12) {
    m -= 12;
    y = year + 1;
  }
  failure::RequireIn(m, 1, 12);
  return m == 2 && y % 4 == 0 ? int16_t{29} : CommonMonthLength(m);
}

void CalcDate(DateRec date, int16_t count, DateRec& result) {
  DateRec d = date;
  for (int i = 0; i < count; ++i) {
    if (d.day < MonthMaxDays(d.month, d.year, 0)) {
      ++d.day;
      continue;
    }
    d.day = 1;
    ++d.month;
    if (d.month == 13) {
      d.month = 1;
      d.year = Narrow(d.year + 1);
    }
  }
  for (int i = 0; i < -int{count}; ++i) {
    if (d.day > 1) {
      --d.day;
      continue;
    }
    // Read before the month changes, hence offset -1: from 1 March 2000 it gives 29.
    d.day = MonthMaxDays(d.month, d.year, -1);
    --d.month;
    if (d.month == 0) {
      d.month = 12;
      d.year = Narrow(d.year - 1);
    }
  }
  result = d;
}

std::string RangeStr(const RunSpec& spec, DateRec first, DateRec last) {
  return DateStr(spec, "Full", first) + spec.To_a + DateStr(spec, "Full", last);
}

void RequireWeekday(int value) { failure::RequireIn(value, 1, 7); }

void CheckWeek(const RunSpec& spec) {
  RequireWeekday(spec.FirstDOW_i);
  RequireWeekday(spec.DaysPerWeek_i);
}

int16_t WeekPos(const RunSpec& spec, int16_t dow) {
  RequireWeekday(spec.FirstDOW_i);
  RequireWeekday(dow);
  const int16_t first = spec.FirstDOW_i;
  // In a week from Monday (2), Monday gives 1 and Sunday (1) gives 7 - 2 + 1 + 1 = 7.
  return static_cast<int16_t>(dow >= first ? dow - first + 1 : 7 - first + dow + 1);
}

void CalcFirstDate(const RunSpec& spec, PageKind kind, DateRec date, DateRec& result) {
  // Must precede the Day loop: with 0 shown days no weekday would pass, and the date would step on
  // until its year left the range.
  CheckWeek(spec);
  DateRec d = date;
  switch (kind) {
    case PageKind::Day:
      while (WeekPos(spec, GetDow(d.month, d.day, d.year)) > spec.DaysPerWeek_i) CalcDate(d, 1, d);
      result = d;
      return;
    case PageKind::Monthly:
      d.day = 1;
      break;
    case PageKind::Specified:
    case PageKind::Weekly:
      break;
  }
  const int16_t p = WeekPos(spec, GetDow(d.month, d.day, d.year));
  // A shown weekday goes back to position 1, a hidden one on to the next week: with Monday to
  // Friday shown, Saturday 1 January 1994 has position 6 and moves 8 - 6 = 2 days to 3 January.
  if (p <= spec.DaysPerWeek_i) {
    CalcDate(d, static_cast<int16_t>(1 - p), result);
  } else {
    CalcDate(d, static_cast<int16_t>(8 - p), result);
  }
}

std::string DateStr(const RunSpec& spec, const std::string& format, DateRec date) {
  const std::string& name = MonthName(spec, date.month);
  const std::string year = std::to_string(date.year);
  if (format == "Month") return format::Cut255(name + " " + year);
  const std::string day = std::to_string(date.day);
  if (spec.DateOrder_a == "DAY") return format::Cut255(day + " " + name + " " + year);
  return format::Cut255(name + " " + day + ", " + year);
}

}  // namespace dates
