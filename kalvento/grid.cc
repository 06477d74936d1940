#include "kalvento/grid.h"

#include "base/failure.h"
#include "kalvento/dates.h"
#include "kalvento/geometry.h"
#include "kalvento/language.h"
#include "units/eng_vmt.h"

namespace grid {

namespace {

// The first and last dates of a page that are shown unshaded.
struct ShownDates {
  bool any = false;
  DateRec first, last;
};

// Range test and shading rule for a cell on a shown weekday; records the
// date in `shown` when the cell stays unshaded.
void PlaceShownDay(const RunSpec& spec, CellRec& cell, const DateRec& pageDate,
                   const DateRec& endDate, ShownDates& shown) {
  const DateRec& d = cell.Date;
  cell.Active = eng_vmt::DateEqualAfter(pageDate, d) && eng_vmt::DateEqualAfter(d, endDate);
  cell.Shade = !cell.Active && ((eng_vmt::DateAfter(d, pageDate) && !spec.BeginDate_l) ||
                                (eng_vmt::DateAfter(endDate, d) && !spec.EndDate_l));
  if (cell.Shade) return;
  if (!shown.any) shown.first = d;
  shown.any = true;
  shown.last = d;
}

// The first date of the page, with the holiday cursor moved up to it.
DateRec PageStart(const RunSpec& spec, RunTables& tables, PageKind kind, const DateRec& pageDate) {
  DateRec first;
  dates::CalcFirstDate(spec, kind, pageDate, first);
  if (spec.Holiday_l) language::GetNextHoliday(first, tables);
  return first;
}

// Week rows of a monthly page that hold any month, and their cells.
constexpr int MonthRows = 6;
constexpr int MonthCells = MonthRows * 7;

// Number of cells of a box-grid page; refuses more week rows than
// a page's grid (CellAry) holds.
int CellCount(BoxKind kind, int16_t rows) {
  switch (kind) {
    case BoxKind::Monthly: return MonthCells;
    case BoxKind::Day: return 1;
    case BoxKind::Specified: break;
  }
  failure::RequireDivisor(rows);
  failure::Require(rows * 7 <= MaxCells);
  return rows * 7;
}

// Monthly page: blanks the neighbouring months, counts the week rows, sets
// the title and the first of the next month.
void FinishMonth(const RunSpec& spec, CellAry& cells, const DateRec& pageDate, int lastMonthCell,
                 bool fit, int16_t& rows, std::string& title, DateRec& next) {
  for (int i = 1; i <= MonthCells; ++i) {
    CellRec& cell = cells[i];
    if (cell.Date.month == pageDate.month) continue;
    cell.Date.day = 0;
    cell.Active = false;
    cell.Shade = true;
  }
  rows = fit ? static_cast<int16_t>((lastMonthCell + 6) / 7) : MonthRows;
  title = dates::DateStr(spec, "Month", pageDate);
  next = DateRec{static_cast<int16_t>(pageDate.month % 12 + 1), 1,
                 static_cast<int16_t>(pageDate.year + pageDate.month / 12)};
}

}  // namespace

void MonthVars(const RunSpec& spec, RunTables& tables, CellAry& cells, BoxKind kind,
               DateRec pageDate, DateRec endDate, bool fit, int16_t /*columns*/, int16_t& rows,
               std::string& title, DateRec& next) {
  dates::CheckWeek(spec);
  int n = CellCount(kind, rows);
  DateRec d = PageStart(spec, tables, ToPageKind(kind), pageDate);
  ShownDates shown;
  int lastMonthCell = 0;
  for (int i = 1; i <= n; ++i) {
    CellRec& cell = cells[i];
    cell = CellRec{d, false, false};
    int position = (i - 1) % 7 + 1;
    if (position > spec.DaysPerWeek_i) {
      cell.Shade = true;
    } else {
      if (d.month == pageDate.month) lastMonthCell = i;
      PlaceShownDay(spec, cell, pageDate, endDate, shown);
    }
    dates::CalcDate(d, 1, d);
  }
  switch (kind) {
    case BoxKind::Monthly:
      FinishMonth(spec, cells, pageDate, lastMonthCell, fit, rows, title, next);
      return;
    case BoxKind::Day:
      next = d;
      title = shown.any ? dates::DateStr(spec, "Full", shown.first) : "";
      return;
    case BoxKind::Specified:
      next = d;
      // A page whose days all lie hidden or shaded is titled by its whole span.
      if (!shown.any) shown = {true, cells[1].Date, cells[n].Date};
      title = dates::RangeStr(spec, shown.first, shown.last);
      return;
  }
}

bool WeekVars(const RunSpec& spec, RunTables& tables, CellAry& cells, DateRec pageDate,
              DateRec endDate, int16_t /*columns*/, int16_t /*rows*/, std::string& title,
              DateRec& next) {
  dates::CheckWeek(spec);
  DateRec first = PageStart(spec, tables, PageKind::Weekly, pageDate);
  DateRec d = first;
  ShownDates shown;
  for (int i = 1; i <= spec.DaysPerWeek_i; ++i) {
    CellRec& cell = cells[i];
    cell = CellRec{d, false, false};
    PlaceShownDay(spec, cell, pageDate, endDate, shown);
    dates::CalcDate(d, 1, d);
  }
  title = shown.any ? dates::RangeStr(spec, shown.first, shown.last) : "";
  next = d;
  return shown.any;
}

}  // namespace grid
