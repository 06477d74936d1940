// Helpers of the layout tests: English names and calendar files in a
// temporary directory.
#pragma once

#include <string>
#include <vector>

#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "tests/fixtures.h"
#include "tests/testutil.h"

namespace layout_test {

// English weekday, month and short month names, month-first dates, " to ".
inline void SetEnglishNames() {
  const char* dow[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                       "Saturday"};
  const char* moy[] = {"January", "February", "March",     "April",   "May",      "June",
                       "July",    "August",   "September", "October", "November", "December"};
  for (int i = 1; i <= 7; ++i) settings::DOW[i] = dow[i - 1];
  for (int i = 1; i <= 12; ++i) {
    settings::MOY_r[i] = moy[i - 1];
    settings::MON_r[i] = std::string(moy[i - 1]).substr(0, 3);
  }
  settings::DateOrder_a = "MDY";
  settings::To_a = " to ";
}

// The three calendar outputs as files "plain", "print" and "dest" in `dir`.
inline void OpenOutputs(const std::string& dir) {
  const char* names[] = {"plain", "print", "dest"};
  OutFile* files[] = {&settings::Calendar_f, &settings::CalendarP_f, &settings::Calendar2_f};
  for (int i = 0; i < 3; ++i) {
    *files[i] = OutFile{};
    files[i]->Name = dir + names[i];
    outfile::Create(*files[i]);
  }
}

inline void CloseOutputs() {
  outfile::Close(settings::Calendar_f);
  outfile::Close(settings::CalendarP_f);
  outfile::Close(settings::Calendar2_f);
}

using fixtures::Lines;

}  // namespace layout_test
