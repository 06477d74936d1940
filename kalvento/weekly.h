// The weekly renderer: one page per week, a band per shown weekday with
// its label column and its text columns, as code-page-437 text.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/geometry.h"
#include "kalvento/records.h"

namespace weekly {

// Writes the page of the week in CellStatus (cells 1..DaysPerWeek_i),
// titled `title`: the title block, per day a band of a label column
// (month, day number, weekday on a shaded ground) and ColsPerDay_i text
// columns through which the day's entries flow, the rules between the
// bands, the closing lines, laid out by the weekly `sizes` (from
// geometry::BoxSizes). `rows` and `columns` are taken as DrawMonthly takes
// them and not used. Entries that find no room go to `overflow`.
void DrawWeekly(int16_t rows, int16_t columns, const std::string& title,
                const geometry::Page& sizes, OverflowSink& overflow);

}  // namespace weekly
