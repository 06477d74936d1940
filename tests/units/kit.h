// The test kit of the units: the paradox kit and, for the units, the
// failure code of a call, the screen cells and dates as table text. Tests
// of units/ and of the program use it; it includes nothing above units/.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tests/paradox/kit.h"
#include "units/daterec.h"
#include "units/eng_vmt.h"
#include "units/fwrite.h"

namespace kit {

// The failure code that `f` ends the run with, or -1 when it returns.
template <typename F>
int FailureOf(F f) {
  try {
    f();
  } catch (const eng_vmt::Failure& e) {
    return e.code;
  }
  return -1;
}

// The characters of screen row `row` (from 1), columns x1..x2.
inline std::string RowText(int row, int x1 = 1, int x2 = fw::ScreenWidth) {
  std::string s;
  for (int x = x1; x <= x2; ++x) s += static_cast<char>(fw::Display[(row - 1) * 80 + x - 1] & 0xFF);
  return s;
}

// The attribute of the cell at column `col`, row `row` (from 1).
inline uint8_t AttrAt(int col, int row) { return fw::Display[(row - 1) * 80 + col - 1] >> 8; }

// `d` as YYYY-MM-DD, the date form of table CSV texts.
inline std::string Iso(const DateRec& d) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", d.year, d.month, d.day);
  return buf;
}
inline std::string Iso(std::chrono::sys_days d) {
  std::chrono::year_month_day ymd{d};
  return Iso(DateRec{static_cast<int16_t>(unsigned(ymd.month())),
                     static_cast<int16_t>(unsigned(ymd.day())),
                     static_cast<int16_t>(int(ymd.year()))});
}

}  // namespace kit
