// The run state: what changes while the calendar is made, beside the run's
// specification (runspec.h): the open tables and their cursors, the
// overflow number, the grid of the page in work and the output files.
// Reset() sets every value back to its start value. The comment beside each value says who writes it.
#pragma once

#include <cstdint>

#include "kalvento/records.h"
#include "paradox/px.h"
#include "units/limits.h"
#include "units/outfile.h"

namespace runstate {

// Data tables, indexed from 1 ([0] unused).
extern paradox::TableHandle DataTbl[MaxTables + 1];    // opened by runfiles::OpenDataTable
extern paradox::RecordHandle DataRec[MaxTables + 1];   // filled by OpenDataTable, then retrieve
extern int32_t CurrDataRec_i[MaxTables + 1];           // set by OpenDataTable, moved by retrieve
extern int32_t TotalDataRecs_i[MaxTables + 1];         // set by OpenDataTable

// The overflow table and the number of its last record: opened by
// runfiles::OpenOverflow, its number zeroed by spectable, filled and
// counted by the word wrap that the page renderers pass it down to.
extern OverflowSink Overflow_r;

// Holiday table and the holiday cursor.
extern paradox::TableHandle HolidayTbl;   // opened by runfiles::OpenHolidays
extern paradox::RecordHandle HolidayRec;  // opened by OpenHolidays, read by language
extern HolidayR NextHoliday;              // read by OpenHolidays, moved by GetNextHoliday

// The grid of the page in work, filled anew for every page by
// grid::MonthVars and WeekVars.
extern CellAry CellStatus;

// Calendar text file, print file, direct destination: created by runfiles,
// written by writer, closed by runfiles (Calendar2_f by the driver).
extern OutFile Calendar_f, CalendarP_f, Calendar2_f;

// Sets every value above back to its start value (zero, empty, no file);
// closes nothing.
void Reset();

}  // namespace runstate
