// The monthly renderer: one page of a box-grid calendar (Monthly,
// Specified, Day) as code-page-437 text.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/geometry.h"
#include "kalvento/pagekind.h"
#include "kalvento/records.h"
#include "kalvento/walk.h"

namespace monthly {

// Writes box-grid page `page` (Monthly, Specified or Day: its rows by
// columns boxes, 1 and 1 for Day): the title block, the frame, the weekday
// header, per row the day numbers and the box texts, the closing lines,
// laid out by `sizes` (from geometry::BoxSizes); entries that find no room
// go to `overflow`.
void DrawMonthly(const walk::Page& page, const geometry::Page& sizes, OverflowSink& overflow);

}  // namespace monthly
