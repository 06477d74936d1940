// The weekly renderer: one page per week, a band per shown weekday with
// its label column and its text columns, as code-page-437 text.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/daybox.h"
#include "kalvento/geometry.h"
#include "kalvento/records.h"
#include "kalvento/runspec.h"
#include "kalvento/walk.h"

namespace weekly {

// Writes weekly page `page` of the run `spec` (its days, DaysPerWeek_i of
// them, one a row):
// the title block, per day a band of a label column (month, day number,
// weekday on a shaded ground) and ColsPerDay_i text columns through which
// the day's entries flow, the rules between the bands, the closing lines,
// laid out by the weekly `sizes` (from geometry::BoxSizes), to `files`. Entries that
// find no room go to `overflow`. `read`, when given, reads each day just
// before its entries are placed. `indents` are the run's indents, those too
// wide for this page's text columns dropped first for good.
void DrawWeekly(const RunSpec& spec, const walk::Page& page, const geometry::Page& sizes,
                IndentAry& indents, CalendarFiles& files, OverflowSink& overflow,
                const daybox::ReadBox& read = {});

}  // namespace weekly
