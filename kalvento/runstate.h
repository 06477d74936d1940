// The run state: what changes while the calendar is made, beside the run
// settings of settings.h: the open tables and their cursors, the overflow
// number, the grid of the page in work and the output files.
#pragma once

#include <cstdint>

#include "kalvento/grid.h"
#include "kalvento/language.h"
#include "kalvento/outfile.h"
#include "paradox/px.h"
#include "units/limits.h"

namespace settings {

// Data tables, indexed from 1 ([0] unused): handle, record buffer, the
// record in the buffer and the record count.
extern paradox::TableHandle DataTbl[MaxTables + 1];
extern paradox::RecordHandle DataRec[MaxTables + 1];
extern int32_t CurrDataRec_i[MaxTables + 1];
extern int32_t TotalDataRecs_i[MaxTables + 1];

// Overflow table and the number of its next record.
extern paradox::TableHandle OverFlowTbl;
extern paradox::RecordHandle OverFlowRec;
extern int16_t OverflowNo_i;

// Holiday table and the holiday cursor: the next holiday to show.
extern paradox::TableHandle HolidayTbl;
extern paradox::RecordHandle HolidayRec;
extern HolidayR NextHoliday;

// The grid of the page in work.
extern CellAry CellStatus;

// Calendar text file, print file, direct destination.
extern OutFile Calendar_f, CalendarP_f, Calendar2_f;

// Sets the run state back to its start value; called by Reset().
void ResetState();

}  // namespace settings
