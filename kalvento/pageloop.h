// The page loop: the pages of a run made one after the other from the
// period grid, each page's days read once from the holiday and data tables
// into a walk::Page, and every page handed to the text calendar and to the
// run's other writers (walk.h). The one place that reads the data and
// holiday tables for the pages, and that tells the progress screen. A run's
// data tables are read ahead of its pages, side by side (readahead.h).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "kalvento/dates.h"
#include "kalvento/pagekind.h"
#include "kalvento/records.h"
#include "kalvento/runspec.h"
#include "kalvento/walk.h"

namespace pageloop {

// The texts of entries that no day holds now: a later day takes their room,
// so that a run reads its entries without allocating for each.
using Room = std::vector<std::string>;

// Reads the day of `cell` into `day` by `spec` from `tables`: the holiday
// on its date, the holiday scan moved up to it, when holidays are shown; on
// an active day the entries of every data table for that date, each
// formatted once, and the date shown on the progress screen when it is on.
// Days must be read in ascending order. `day` keeps the room of its earlier
// entries, takes more from `room` and leaves there what it no longer needs.
void ReadDay(const RunSpec& spec, RunTables& tables, const CellRec& cell, walk::Day& day,
             Room& room);
// Sets `page` for the page of `kind` that the grid left in `cells`: its
// kind, title and shape, and the cell of each box (as ReadPage lays them
// out); `room` takes the entries of boxes it no longer has.
void StartPage(const CellAry& cells, PageKind kind, int16_t rows, int16_t columns,
               const std::string& title, walk::Page& page, Room& room);
// Reads the page of `kind` that the grid left in `cells` into `page`:
// `rows` week rows of `columns` boxes (for Weekly `rows` days), titled
// `title`, box by box in drawing order; `room` as for ReadDay.
void ReadPage(const RunSpec& spec, RunTables& tables, const CellAry& cells, PageKind kind,
              int16_t rows, int16_t columns, const std::string& title, walk::Page& page,
              Room& room);

// What the writers are told of the run before its first page, from `spec`
// and the calendar's `kind`.
walk::Calendar CalendarOf(const RunSpec& spec, PageKind kind);

// The pages of the calendar run `spec` of `kind`, `first` to `last` (none
// when no kind is checked), from its open tables and files `tables`
// (runfiles::OpenRunFiles): each page is written to the calendar files,
// what finds no room in its box goes to the overflow table, and the page
// is then handed to each of `writers` (begin before the first page, end
// after the last; a calendar of no kind tells them Monthly and has no
// page).
void CalendarPages(const RunSpec& spec, RunTables& tables, std::optional<PageKind> kind,
                   DateRec first, DateRec last, const std::vector<walk::Writer>& writers);

// The pages of the run that the specification table of the private
// directory of `command` describes, handed to `writers` alone: reads the
// specification table, the language, holiday and data tables and nothing else — no
// calendar or print file is made, nothing is appended to the overflow
// table, no progress screen is shown. For a print (call type P, the
// browser's print key) to an iCalendar or HTML target. The engine is
// started; a failure ends the run as every engine failure.
void WalkTables(const Command& command, const std::vector<walk::Writer>& writers);

}  // namespace pageloop
