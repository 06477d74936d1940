// The test kit of the units: the paradox kit and, for the units, the
// failure code of a call and dates as table text. Tests of units/ and the
// layers above use it; it includes nothing above units/.
#pragma once

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "base/failure.h"
#include "tests/paradox/kit.h"
#include "units/daterec.h"

namespace kit {

// The failure code that `f` ends the run with, or -1 when it returns.
template <typename F>
int FailureOf(F f) {
  try {
    f();
  } catch (const failure::Failure& e) {
    return e.code;
  }
  return -1;
}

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
