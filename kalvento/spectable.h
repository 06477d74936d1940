// Reading the specification table into the run settings.
#pragma once

#include <optional>

#include "kalvento/dates.h"
#include "kalvento/pagekind.h"

namespace spectable {

// Code of the engine failure for a specification table of more than five
// records ("Argument is out of range").
constexpr int TooManyTables = 31;

// Reads the specification table: returns the calendar kind (none when no
// kind field holds the check mark) and the "BeginDate" and "EndDate"
// fields, fills the run settings, and closes the table.
void ReadSpecTable(std::optional<PageKind>& kind, DateRec& first, DateRec& last);

// The whole set-up of a run: reads the specification table, then opens the
// run files and tables and fixes the date range.
void Initialize(std::optional<PageKind>& kind, DateRec& first, DateRec& last);

}  // namespace spectable
