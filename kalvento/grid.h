// The period grid: which dates a page shows, which boxes get data, which
// are shaded, the page title and where the next page starts.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/dates.h"
#include "kalvento/pagekind.h"
#include "kalvento/records.h"

namespace grid {

// Fills `cells` (the page loop's CellStatus) for the box-grid page of
// `kind` starting at `pageDate` by `spec`, the holiday scan of `tables` moved up to its first date
// when holidays are shown; sets rows (monthly), the title and the next date. `next` may be the same
// variable as `pageDate`.
void MonthVars(const RunSpec& spec, RunTables& tables, CellAry& cells, BoxKind kind,
               DateRec pageDate, DateRec endDate, bool fit, int16_t columns, int16_t& rows,
               std::string& title, DateRec& next);
// The same for a weekly page; true when some day is shown unshaded.
bool WeekVars(const RunSpec& spec, RunTables& tables, CellAry& cells, DateRec pageDate,
              DateRec endDate, int16_t columns, int16_t rows, std::string& title, DateRec& next);

}  // namespace grid
