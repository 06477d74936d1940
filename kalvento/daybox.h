// Filling the text area of one day box: the entries of a day placed in its
// lines, shared by the box-grid and the weekly renderers, and the box text
// of a box-grid page.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/dates.h"
#include "kalvento/walk.h"
#include "kalvento/wordwrap.h"

namespace daybox {

// Appends `width` characters of box text to each of row lines 1..`lines`
// for `day` of a box-grid page: its holiday, its data entries, its shading.
// `entries` (at least lines + 1 long, index 0 unused) is scratch space.
// What does not fit goes to `overflow`.
void FillDayBox(const walk::Day& day, int16_t width, int16_t lines, DayAryPtr& entries,
                TextAryPtr& rowLines, OverflowSink& overflow);

// Places the holiday of `day`, when it has one, as the first entry of the
// day's `lines` lines of `width` characters (an empty name takes the room
// of one entry), and makes it the `previous` text. Precondition: the
// day's lines are empty, `line` 1.
void PlaceHoliday(const walk::Day& day, int16_t width, int16_t lines, DayAryPtr& entries,
                  int16_t& line, std::string_view& previous, OverflowSink& overflow);

// Places every data entry of `day` from `line` on; `previous` is the text
// placed last (it views the day's own texts). `columnLines` above 0 lays
// the lines out in columns of that many lines (a weekly band): with blank
// lines between entries, an entry that ended on the last line of a column
// leaves no blank line at the top of the next, unless it ended on the
// day's last line.
void PlaceData(const walk::Day& day, int16_t width, int16_t lines, DayAryPtr& entries,
               int16_t& line, std::string_view& previous, OverflowSink& overflow,
               int16_t columnLines = 0);

// Drops every data table's indent that leaves less than 3 characters of a
// `width` line; the change holds for the rest of the run.
void DropWideIndents(int width);

}  // namespace daybox
