// Small helpers shared by the tests of the program: the failure code of a
// call, English names, ISO dates and calendar files in a directory.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "kalvento/dates.h"
#include "kalvento/outfile.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "tests/fixtures.h"
#include "tests/testutil.h"
#include "units/eng_vmt.h"

namespace helpers {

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

// English weekday names from Sunday and month names from January.
inline const char* const EnglishDays[7] = {"Sunday",   "Monday", "Tuesday", "Wednesday",
                                           "Thursday", "Friday", "Saturday"};
inline const char* const EnglishMonths[12] = {
    "January", "February", "March",     "April",   "May",      "June",
    "July",    "August",   "September", "October", "November", "December"};

// English weekday, month and short month names, month-first dates, " to ".
inline void SetEnglishNames() {
  for (int i = 1; i <= 7; ++i) settings::DOW[i] = EnglishDays[i - 1];
  for (int i = 1; i <= 12; ++i) {
    settings::MOY_r[i] = EnglishMonths[i - 1];
    settings::MON_r[i] = std::string(EnglishMonths[i - 1]).substr(0, 3);
  }
  settings::DateOrder_a = "MDY";
  settings::To_a = " to ";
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

// The three calendar outputs as files "plain", "print" and "dest" in `dir`.
inline void OpenOutputs(const std::string& dir) {
  const char* names[] = {"plain", "print", "dest"};
  OutFile* files[] = {&runstate::Calendar_f, &runstate::CalendarP_f, &runstate::Calendar2_f};
  for (int i = 0; i < 3; ++i) {
    *files[i] = OutFile{};
    files[i]->Name = dir + names[i];
    outfile::Create(*files[i]);
  }
}

inline void CloseOutputs() {
  outfile::Close(runstate::Calendar_f);
  outfile::Close(runstate::CalendarP_f);
  outfile::Close(runstate::Calendar2_f);
}

using fixtures::Lines;

}  // namespace helpers
