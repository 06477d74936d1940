// Display formats of data fields and the formatting of numbers by them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "kalvento/records.h"
#include "paradox/px.h"

namespace numformat {

// Fills `fmt` for column `column` (1..3) from the specification record
// held in `record` of the open table `table`.
void NumFormat(FormatRec& fmt, int column, paradox::TableHandle table,
               paradox::RecordHandle record);
// Sets the alignment of `fmt` from the "AlignNum" word `word`.
void SetAlign(FormatRec& fmt, std::string_view word);
// Display width of `fmt` from its digits, decimals, grouping, lead, trail
// and negative style (the width_i that NumFormat stores).
int16_t FormatWidth(const FormatRec& fmt);
// The lead text of `fmt` is in use: a lead of "0" means none.
bool HasLead(const FormatRec& fmt);
// Display text of `value` by `fmt`; `blank` gives an empty value.
std::string FormatNumber(double value, bool blank, const FormatRec& fmt);
// Appends what FormatNumber gives to `out`.
void AppendNumber(std::string& out, double value, bool blank, const FormatRec& fmt);

}  // namespace numformat
