// Filling the text area of one day box: the entries of a day placed in its
// lines, shared by the box-grid and the weekly renderers, and the box text
// of a box-grid page.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "kalvento/dates.h"
#include "kalvento/walk.h"
#include "kalvento/wordwrap.h"

namespace daybox {

// Reads box `box` (from 0, in drawing order) of the page being drawn just
// before a renderer places its entries, so that they are placed while
// fresh: the page loop's reading of a day. Empty for a page read whole.
using ReadBox = std::function<void(size_t box)>;

// Appends `width` characters of box text to each of row lines 1..`lines`
// for `day` of a box-grid page: its holiday, its data entries (indented by
// `indents`), its shading, by `spec`.
// `entries` (at least lines + 1 long, index 0 unused) is scratch space.
// What does not fit goes to `overflow`.
void FillDayBox(const RunSpec& spec, const IndentAry& indents, const walk::Day& day, int16_t width,
                int16_t lines, DayAryPtr& entries, TextAryPtr& rowLines, OverflowSink& overflow);

// Places the holiday of `day`, when it has one, as the first entry of the
// day's `lines` lines of `width` characters (an empty name takes the room
// of one entry), and makes it the `previous` text. Precondition: the
// day's lines are empty, `line` 1.
void PlaceHoliday(const RunSpec& spec, const walk::Day& day, int16_t width, int16_t lines,
                  DayAryPtr& entries, int16_t& line, std::string_view& previous,
                  OverflowSink& overflow);

// Places every data entry of `day` from `line` on, each table's
// continuation lines indented by `indents`; `previous` is the text
// placed last (it views the day's own texts). `columnLines` above 0 lays
// the lines out in columns of that many lines (a weekly band): with blank
// lines between entries, an entry that ended on the last line of a column
// leaves no blank line at the top of the next, unless it ended on the
// day's last line.
void PlaceData(const RunSpec& spec, const IndentAry& indents, const walk::Day& day, int16_t width,
               int16_t lines, DayAryPtr& entries, int16_t& line, std::string_view& previous,
               OverflowSink& overflow, int16_t columnLines = 0);

// Drops every indent of the `tables` data tables in `indents` that leaves
// less than 3 characters of a `width` line; the page loop keeps the change
// for the rest of the run.
void DropWideIndents(int32_t tables, int width, IndentAry& indents);

}  // namespace daybox
