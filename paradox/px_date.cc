// Paradox day numbers (proleptic Gregorian, 1 January of year 1 = day 1)
// and the blank markers.
#include <chrono>
#include <cstring>

#include "paradox/px_internal.h"

namespace paradox {

namespace {

namespace chr = std::chrono;

// Day number 1 and the last day number that decodes.
constexpr chr::sys_days DayOne = chr::year{1} / chr::January / 1;
constexpr chr::sys_days LastDay = chr::year{9999} / chr::December / 31;

}  // namespace

// A date both as day number and as month, day and year. Tables in date
// order ask for the same day many times in a row, so each conversion keeps
// its last valid answer (one a thread: the engine's date calls take no
// handle to keep it in, and tables are read on threads side by side).
struct Known {
  TDate date = 0;
  int16_t month = 0, day = 0, year = 0;
};

PXCode PXDateEncode(int16_t month, int16_t day, int16_t year, TDate& date) {
  thread_local Known last;
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
    return PXERR_INVALIDDATE;
  if (month != last.month || day != last.day || year != last.year) {
    const chr::year_month_day ymd{chr::year{year}, chr::month(unsigned(month)),
                                  chr::day(unsigned(day))};
    if (!ymd.ok()) return PXERR_INVALIDDATE;
    last = {TDate((chr::sys_days{ymd} - DayOne).count() + 1), month, day, year};
  }
  date = last.date;
  return PXSUCCESS;
}

PXCode PXDateDecode(TDate date, int16_t& month, int16_t& day, int16_t& year) {
  thread_local Known last;
  if (date < 1 || date > (LastDay - DayOne).count() + 1) return PXERR_INVALIDDATE;
  if (date != last.date) {
    const chr::year_month_day ymd{DayOne + chr::days{date - 1}};
    last = {date, int16_t(unsigned(ymd.month())), int16_t(unsigned(ymd.day())),
            int16_t(int(ymd.year()))};
  }
  month = last.month;
  day = last.day;
  year = last.year;
  return PXSUCCESS;
}

bool IsBlankShort(int16_t value) { return value == INT16_MIN; }

bool IsBlankDate(TDate value) { return value == INT32_MIN; }

bool IsBlankDouble(double value) {
  uint64_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  return bits == ~uint64_t(0);
}

double BlankDouble() {
  uint64_t bits = ~uint64_t(0);
  double value;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace paradox
