#include "kalvento/runstate.h"

#include <algorithm>

namespace runstate {

paradox::TableHandle DataTbl[MaxTables + 1];
paradox::RecordHandle DataRec[MaxTables + 1];
int32_t CurrDataRec_i[MaxTables + 1];
int32_t TotalDataRecs_i[MaxTables + 1];
OverflowSink Overflow_r;
paradox::TableHandle HolidayTbl;
paradox::RecordHandle HolidayRec;
HolidayR NextHoliday;
CellAry CellStatus;
OutFile Calendar_f, CalendarP_f, Calendar2_f;

void Reset() {
  std::ranges::fill(DataTbl, 0);
  std::ranges::fill(DataRec, 0);
  std::ranges::fill(CurrDataRec_i, 0);
  std::ranges::fill(TotalDataRecs_i, 0);
  HolidayTbl = HolidayRec = 0;
  Overflow_r = OverflowSink{};
  NextHoliday = HolidayR{};
  std::ranges::fill(CellStatus, CellRec{});
  Calendar_f = OutFile{};
  CalendarP_f = OutFile{};
  Calendar2_f = OutFile{};
}

}  // namespace runstate
