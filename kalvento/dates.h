// Calendar dates: weekdays, month lengths, stepping, page starts, captions.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/pagekind.h"
#include "kalvento/runspec.h"
#include "units/daterec.h"

namespace dates {

// Weekday of a date, 1 = Sunday to 7 = Saturday (proleptic Gregorian).
int16_t GetDow(int16_t month, int16_t day, int16_t year);
// Days in the month `offset` (-1, 0, +1) months from month/year; February
// has 29 days in every year divisible by 4.
int16_t MonthMaxDays(int16_t month, int16_t year, int16_t offset);
// `count` days after `date` (before it when negative); result may alias date.
void CalcDate(DateRec date, int16_t count, DateRec& result);
// First date of the page of `kind` (for Weekly: of the week) that shows
// `date`, by the FirstDOW_i and DaysPerWeek_i of `spec`.
void CalcFirstDate(const RunSpec& spec, PageKind kind, DateRec date, DateRec& result);
// Caption: "Month" gives "January 1994"; any other format a full date in
// the order of DateOrder_a; month names from `spec`.
std::string DateStr(const RunSpec& spec, const std::string& format, DateRec date);
// Caption of a range: DateStr("Full") of `first`, To_a, DateStr("Full") of
// `last`.
std::string RangeStr(const RunSpec& spec, DateRec first, DateRec last);
// A weekday number or a count of shown weekdays lies in 1..7; anything else
// is a range check (201), 0 included.
void RequireWeekday(int value);
// FirstDOW_i and DaysPerWeek_i of `spec` pass RequireWeekday.
void CheckWeek(const RunSpec& spec);
// Position (1..7) of weekday `dow` in the calendar week starting at FirstDOW_i.
int16_t WeekPos(const RunSpec& spec, int16_t dow);

}  // namespace dates
