// The monthly renderer: one page of a box-grid calendar (Monthly,
// Specified, Day) as code-page-437 text.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/daybox.h"
#include "kalvento/geometry.h"
#include "kalvento/pagekind.h"
#include "kalvento/records.h"
#include "kalvento/runspec.h"
#include "kalvento/walk.h"

namespace monthly {

// Writes box-grid page `page` (Monthly, Specified or Day: its rows by
// columns boxes, 1 and 1 for Day) of the run `spec`: the title block, the
// frame, the weekday header, per row the day numbers and the box texts,
// the closing lines, laid out by `sizes` (from geometry::BoxSizes); entries
// that find no room go to `overflow`. `read`, when given, reads each box
// just before its entries are placed. `indents` are the run's indents,
// those too wide for this page's boxes dropped first for good.
void DrawMonthly(const RunSpec& spec, const walk::Page& page, const geometry::Page& sizes,
                 IndentAry& indents, CalendarFiles& files, OverflowSink& overflow,
                 const daybox::ReadBox& read = {});

}  // namespace monthly
