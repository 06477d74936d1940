// The page loop: the pages of a run made one after the other from the
// period grid, each page's days read once from the holiday and data tables
// into a walk::Page, and every page handed to the text calendar and to the
// run's other writers (walk.h). The one place that reads the data and
// holiday tables for the pages, and that tells the progress screen.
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

// Reads the day of `cell` into `day` by `spec`: the holiday on its date,
// the holiday scan moved up to it, when holidays are shown; on an active
// day the entries of every data table for that date, each formatted once,
// and the date shown on the progress screen when it is on. Days must be
// read in ascending order. `day` keeps the room of its earlier entries.
void ReadDay(const RunSpec& spec, const CellRec& cell, walk::Day& day);
// Reads the page of `kind` that the grid left in CellStatus into `page`:
// `rows` week rows of `columns` boxes (for Weekly `rows` days), titled
// `title`, box by box in drawing order.
void ReadPage(const RunSpec& spec, PageKind kind, int16_t rows, int16_t columns,
              const std::string& title, walk::Page& page);

// What the writers are told of the run before its first page, from `spec`
// and the calendar's `kind`.
walk::Calendar CalendarOf(const RunSpec& spec, PageKind kind);

// The pages of the calendar run `spec` of `kind`, `first` to `last` (none
// when no kind is checked). The run files are open (runfiles::OpenRunFiles): each
// page is written to the calendar files, what finds no room in its box goes
// to the overflow table, and the page is then handed to each of `writers`
// (begin before the first page, end after the last; a calendar of no kind
// tells them Monthly and has no page).
void CalendarPages(const RunSpec& spec, std::optional<PageKind> kind, DateRec first, DateRec last,
                   const std::vector<walk::Writer>& writers);

// The pages of the run that the specification table of the private
// directory of `command` describes, handed to `writers` alone: reads the specification, language,
// holiday and data tables and nothing else — no calendar or print file is made, nothing is appended
// to the overflow table, no progress screen is shown. For a print (call type P, the browser's print
// key) to an iCalendar or HTML target. The engine is started; a failure ends the run as every
// engine failure.
void WalkTables(const Command& command, const std::vector<walk::Writer>& writers);

}  // namespace pageloop
