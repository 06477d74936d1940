// Display formats of data fields and the formatting of numbers by them.
#pragma once

#include <cstdint>
#include <string>

#include "paradox/px.h"
#include "units/limits.h"

// The display format of one data field.
struct FormatRec {
  std::string FieldType_a;  // Paradox type text of the field; empty: not shown
  int16_t width_i = 0;      // display width of a formatted number
  int16_t digits_i = 0;     // expected integer digits
  int16_t decimals_i = 0;   // digits after the decimal separator
  bool Commas_l = false;    // group integer digits in threes
  bool USFormat_l = false;  // "." decimal and "," group; else the reverse
  std::string Negative_a;   // "N", "P", "A" or anything (no sign)
  std::string Lead_a;       // text before the value; "0" means none
  std::string Trail_a;      // text after the value
  std::string Align_a;      // "Left", "Right" or "Center"
};

// Formats of 5 tables by 3 fields, indexed from 1 ([0] unused).
using FormatAry = FormatRec[MaxTables + 1][MaxFields + 1];

namespace numformat {

// Fills `fmt` for column `column` (1..3) from the specification record
// held in `record` of the open table `table`.
void NumFormat(FormatRec& fmt, int column, paradox::TableHandle table,
               paradox::RecordHandle record);
// Display width of `fmt` from its digits, decimals, grouping, lead, trail
// and negative style (the width_i that NumFormat stores).
int16_t FormatWidth(const FormatRec& fmt);
// The lead text of `fmt` is in use: a lead of "0" means none.
bool HasLead(const FormatRec& fmt);
// Display text of `value` by `fmt`; `blank` gives an empty value.
std::string FormatNumber(double value, bool blank, const FormatRec& fmt);

}  // namespace numformat
