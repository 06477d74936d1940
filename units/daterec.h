// The calendar date record shared by the units and the program.
#pragma once

#include <cstdint>

// A calendar date; day 0 marks a blank date or an empty box.
struct DateRec {
  int16_t month = 0;
  int16_t day = 0;
  int16_t year = 0;
};
