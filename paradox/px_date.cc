// Paradox day numbers (proleptic Gregorian, 1 January of year 1 = day 1)
// and the blank markers.
#include <cstring>

#include "paradox/px_internal.h"

namespace paradox {

namespace {

// Days from 1 January 1970 to the given civil date (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  int64_t era = (y >= 0 ? y : y - 399) / 400;
  unsigned yoe = unsigned(y - era * 400);
  unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + int64_t(doe) - 719468;
}

// The civil date of a day count from 1 January 1970.
void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  unsigned doe = unsigned(z - era * 146097);
  unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  unsigned mp = (5 * doy + 2) / 153;
  d = int(doy - (153 * mp + 2) / 5 + 1);
  m = int(mp < 10 ? mp + 3 : mp - 9);
  y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

// Day number 1 on the 1970-based count.
const int64_t DayOne = DaysFromCivil(1, 1, 1);
// The last day number that decodes: 31 December 9999.
const int64_t LastDay = DaysFromCivil(9999, 12, 31) - DayOne + 1;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int MonthLength(int m, int y) {
  static const int len[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : len[m - 1];
}

}  // namespace

PXCode PXDateEncode(int16_t month, int16_t day, int16_t year, TDate& date) {
  if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 ||
      day > MonthLength(month, year))
    return PXERR_INVALIDDATE;
  date = TDate(DaysFromCivil(year, month, day) - DayOne + 1);
  return PXSUCCESS;
}

PXCode PXDateDecode(TDate date, int16_t& month, int16_t& day, int16_t& year) {
  if (date < 1 || date > LastDay) return PXERR_INVALIDDATE;
  int y, m, d;
  CivilFromDays(date + DayOne - 1, y, m, d);
  month = int16_t(m);
  day = int16_t(d);
  year = int16_t(y);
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
