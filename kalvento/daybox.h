// Filling the text area of one day box of a box-grid page.
#pragma once

#include <cstdint>

#include "kalvento/wordwrap.h"

namespace daybox {

// Appends `width` characters of box text to each of row lines 1..`lines`
// for cell `cell` of CellStatus: its holiday, its data entries, its shading.
// `entries` (at least lines + 1 long, index 0 unused) is scratch space.
void FillDayBox(int16_t cell, int16_t width, int16_t lines, DayAryPtr& entries,
                TextAryPtr& rowLines);

}  // namespace daybox
