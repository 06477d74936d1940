#include "kalvento/pageloop.h"

#include <algorithm>

#include "base/failure.h"
#include "kalvento/geometry.h"
#include "kalvento/grid.h"
#include "kalvento/language.h"
#include "kalvento/monthly.h"
#include "kalvento/progress.h"
#include "kalvento/retrieve.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/spectable.h"
#include "kalvento/weekly.h"
#include "kalvento/writer.h"
#include "units/eng_vmt.h"

namespace pageloop {

namespace {

// The loop of one run: its specification, where the pages go (the text
// calendar when `text`, the run files being open, and `writers`), the
// indents that the pages' boxes leave, and `page`, the one page value of
// the run, read anew for every page so that its days and entries keep
// their room.
struct Loop {
  const RunSpec& spec;
  bool text = false;
  const std::vector<walk::Writer>& writers;
  IndentAry indents = spec.Indent_a;
  walk::Page page{};
};

// The geometry of a text page of `kind` with `rows` by `columns` boxes and
// top margin `topMargin`, its title `title` checked against the cut before
// the page's days are read.
geometry::Page TextSizes(const RunSpec& spec, PageKind kind, int16_t rows, int16_t columns,
                         int16_t topMargin, const std::string& title) {
  geometry::Page sizes = geometry::BoxSizes(spec, kind, rows, columns, spec.PageLines_i, topMargin);
  writer::CheckTitles(spec, std::string(sizes.margin, ' '), title, sizes);
  return sizes;
}

// Reads the page in CellStatus and hands it on: to the text calendar laid
// out by `sizes` (when there is one), then to every writer.
void Emit(PageKind kind, int16_t rows, int16_t columns, const std::string& title,
          const std::optional<geometry::Page>& sizes, Loop& out) {
  ReadPage(out.spec, kind, rows, columns, title, out.page);
  if (sizes) {
    if (kind == PageKind::Weekly)
      weekly::DrawWeekly(out.spec, out.page, *sizes, out.indents, runstate::Overflow_r);
    else
      monthly::DrawMonthly(out.spec, out.page, *sizes, out.indents, runstate::Overflow_r);
  }
  for (const walk::Writer& w : out.writers)
    if (w.page) w.page(out.page);
}

// Monthly and specified-range pages: the grid first, then its geometry.
// `rows` is WeeksPerPage_i for Specified; Monthly pages count their own.
void BoxPages(BoxKind kind, int16_t rows, DateRec pageDate, DateRec last, bool fit, Loop& out) {
  const PageKind pageKind = ToPageKind(kind);
  const int16_t columns = out.spec.DaysPerWeek_i;
  int16_t topMargin = out.spec.TopMargin;
  std::string title;
  do {
    grid::MonthVars(out.spec, kind, pageDate, last, fit, columns, rows, title, pageDate);
    std::optional<geometry::Page> sizes;
    if (out.text) {
      sizes = TextSizes(out.spec, pageKind, rows, columns, topMargin, title);
      topMargin =
          sizes->topMargin;  // intended: each page's centring raise carries to the next page
    }
    Emit(pageKind, rows, columns, title, sizes, out);
  } while (!eng_vmt::DateAfter(last, pageDate));
}

// Daily pages: one geometry, a page per shown day.
void DayPages(DateRec pageDate, DateRec last, Loop& out) {
  int16_t rows = 1;
  std::string title;
  std::optional<geometry::Page> sizes;
  if (out.text) {
    sizes =
        geometry::BoxSizes(out.spec, PageKind::Day, 1, 1, out.spec.PageLines_i, out.spec.TopMargin);
  }
  do {
    grid::MonthVars(out.spec, BoxKind::Day, pageDate, last, true, 1, rows, title, pageDate);
    if (title.empty()) continue;
    if (sizes) writer::CheckTitles(out.spec, std::string(sizes->margin, ' '), title, *sizes);
    Emit(PageKind::Day, 1, 1, title, sizes, out);
  } while (!eng_vmt::DateAfter(last, pageDate));
}

// Weekly pages: one geometry, a page per week that has a day to show.
void WeekPages(DateRec pageDate, DateRec last, Loop& out) {
  const int16_t rows = out.spec.DaysPerWeek_i, columns = 1;
  std::string title;
  std::optional<geometry::Page> sizes;
  if (out.text) {
    sizes = geometry::BoxSizes(out.spec, PageKind::Weekly, rows, columns, out.spec.PageLines_i,
                               out.spec.TopMargin);
  }
  do {
    if (!grid::WeekVars(out.spec, pageDate, last, columns, rows, title, pageDate)) continue;
    if (sizes) writer::CheckTitles(out.spec, std::string(sizes->margin, ' '), title, *sizes);
    Emit(PageKind::Weekly, rows, columns, title, sizes, out);
  } while (!eng_vmt::DateAfter(last, pageDate));
}

// Every page of a calendar of `kind`, between the writers' begin and end.
void Pages(std::optional<PageKind> kind, DateRec first, DateRec last, Loop& out) {
  for (const walk::Writer& w : out.writers)
    if (w.begin) w.begin(CalendarOf(out.spec, kind.value_or(PageKind::Monthly)));
  if (kind) {
    switch (*kind) {
      case PageKind::Monthly:
        BoxPages(BoxKind::Monthly, 0, first, last, true, out);
        break;
      case PageKind::Specified:
        BoxPages(BoxKind::Specified, out.spec.WeeksPerPage_i, first, last, false, out);
        break;
      case PageKind::Weekly:
        WeekPages(first, last, out);
        break;
      case PageKind::Day:
        DayPages(first, last, out);
        break;
    }
  }
  for (const walk::Writer& w : out.writers)
    if (w.end) w.end();
}

}  // namespace

void ReadDay(const RunSpec& spec, const CellRec& cell, walk::Day& day) {
  day.cell = cell;
  day.holiday.reset();
  if (spec.Holiday_l) {
    HolidayR& holiday = runstate::NextHoliday;
    language::GetNextHoliday(cell.Date, holiday);
    if (holiday.Date.day != 0 && eng_vmt::DateEqual(holiday.Date, cell.Date))
      day.holiday = holiday.Name;
  }
  size_t n = 0;
  if (cell.Active) {
    if (spec.Display_l) progress::DisplayDate(spec, cell.Date);
    const int tables = std::min<int32_t>(spec.DataTables_i, MaxTables);
    for (int16_t t = 1; t <= tables; ++t) {
      for (;;) {
        // The entries are read into the room of the page before.
        if (n == day.entries.size()) day.entries.emplace_back();
        walk::Entry& e = day.entries[n];
        if (!retrieve::RetrieveData(spec, cell.Date, t, e.text)) break;
        e.table = t;
        e.record = runstate::CurrDataRec_i[t] - 1;
        ++n;
      }
    }
  }
  day.entries.resize(n);
}

void ReadPage(const RunSpec& spec, PageKind kind, int16_t rows, int16_t columns,
              const std::string& title, walk::Page& page) {
  failure::Require(rows >= 1 && columns >= 1 && columns <= 7 &&
                   (kind == PageKind::Weekly ? rows <= 7 : rows * 7 <= MaxCells));
  page.kind = kind;
  page.title = title;
  page.rows = rows;
  page.columns = columns;
  page.days.resize(static_cast<size_t>(rows * columns));
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      // A weekly page's days stand in cells 1..rows, one a row.
      const int cell = kind == PageKind::Weekly ? r : (r - 1) * 7 + c;
      ReadDay(spec, runstate::CellStatus[cell],
              page.days[static_cast<size_t>((r - 1) * columns + c - 1)]);
    }
  }
}

walk::Calendar CalendarOf(const RunSpec& spec, PageKind kind) {
  walk::Calendar calendar;
  calendar.title = spec.Title_a;
  calendar.kind = kind;
  calendar.firstDow = spec.FirstDOW_i;
  calendar.daysPerWeek = spec.DaysPerWeek_i;
  calendar.withMonth = spec.WithMonth_l;
  for (int i = 0; i < 8; ++i) calendar.dayNames[i] = spec.DOW[i];
  for (int i = 0; i < 13; ++i) {
    calendar.monthNames[i] = spec.MOY_r[i];
    calendar.shortMonthNames[i] = spec.MON_r[i];
  }
  const int tables = std::min<int32_t>(spec.DataTables_i, MaxTables);
  calendar.tableNames.assign(1, "");
  for (int t = 1; t <= tables; ++t)
    calendar.tableNames.push_back(spec.Input_a + std::to_string(t + 2));
  return calendar;
}

void CalendarPages(const RunSpec& spec, std::optional<PageKind> kind, DateRec first, DateRec last,
                   const std::vector<walk::Writer>& writers) {
  Loop out{spec, true, writers};
  Pages(kind, first, last, out);
}

void WalkTables(const Command& command, const std::vector<walk::Writer>& writers) {
  std::optional<PageKind> kind;
  DateRec first, last;
  RunSpec spec = spectable::ReadSpecTable(command, kind, first, last);
  runfiles::OpenInputs(spec, first, last);
  Loop out{spec, false, writers};
  Pages(kind, first, last, out);
  runfiles::CloseInputs(spec);
}

}  // namespace pageloop
