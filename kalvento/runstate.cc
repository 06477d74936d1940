/*
 * Holds the storage of the run state and returns it to start values in one call, so a further run
 * in the same process meets no old handle, cursor or file.
 */
#include "kalvento/runstate.h"

#include <algorithm>

namespace runstate {

paradox::TableHandle DataTbl[MaxTables + 1];
paradox::RecordHandle DataRec[MaxTables + 1];
int32_t CurrDataRec_i[MaxTables + 1];
int32_t TotalDataRecs_i[MaxTables + 1];
paradox::TableHandle OverFlowTbl;
paradox::RecordHandle OverFlowRec;
int16_t OverflowNo_i;
paradox::TableHandle HolidayTbl;
paradox::RecordHandle HolidayRec;
HolidayR NextHoliday;
CellAry CellStatus;
OutFile Calendar_f, CalendarP_f, Calendar2_f;

// Close the tables first: once their handles are zeroed here, they can no longer be closed through
// them.
void Reset() {
  std::ranges::fill(DataTbl, 0);
  std::ranges::fill(DataRec, 0);
  std::ranges::fill(CurrDataRec_i, 0);
  std::ranges::fill(TotalDataRecs_i, 0);
  OverFlowTbl = OverFlowRec = HolidayTbl = HolidayRec = 0;
  OverflowNo_i = 0;
  NextHoliday = HolidayR{};
  std::ranges::fill(CellStatus, CellRec{});
  Calendar_f = CalendarP_f = Calendar2_f = OutFile{};
}

}  // namespace runstate
