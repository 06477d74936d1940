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
#include "kalvento/settings.h"
#include "kalvento/spectable.h"
#include "kalvento/weekly.h"
#include "kalvento/writer.h"
#include "units/eng_vmt.h"

namespace pageloop {

namespace {

// Where the pages go: the text calendar when `text` (the run files are
// open), and `writers`. `page` is the one page value of the run, read anew
// for every page, so that its days and entries keep their room.
struct Output {
  bool text = false;
  const std::vector<walk::Writer>& writers;
  walk::Page page;
};

// The geometry of a text page of `kind` with `rows` by `columns` boxes and
// top margin `topMargin`, its title `title` checked against the cut before
// the page's days are read.
geometry::Page TextSizes(PageKind kind, int16_t rows, int16_t columns, int16_t topMargin,
                         const std::string& title) {
  geometry::Page sizes = geometry::BoxSizes(kind, rows, columns, settings::PageLines_i, topMargin);
  writer::CheckTitles(std::string(sizes.margin, ' '), title, sizes);
  return sizes;
}

// Reads the page in CellStatus and hands it on: to the text calendar laid
// out by `sizes` (when there is one), then to every writer.
void Emit(PageKind kind, int16_t rows, int16_t columns, const std::string& title,
          const std::optional<geometry::Page>& sizes, Output& out) {
  ReadPage(kind, rows, columns, title, out.page);
  if (sizes) {
    if (kind == PageKind::Weekly) weekly::DrawWeekly(out.page, *sizes, runstate::Overflow_r);
    else monthly::DrawMonthly(out.page, *sizes, runstate::Overflow_r);
  }
  for (const walk::Writer& w : out.writers)
    if (w.page) w.page(out.page);
}

// Monthly and specified-range pages: the grid first, then its geometry.
// `rows` is WeeksPerPage_i for Specified; Monthly pages count their own.
void BoxPages(BoxKind kind, int16_t rows, DateRec pageDate, DateRec last, bool fit, Output& out) {
  const PageKind pageKind = ToPageKind(kind);
  const int16_t columns = settings::DaysPerWeek_i;
  int16_t topMargin = settings::TopMargin;
  std::string title;
  do {
    grid::MonthVars(kind, pageDate, last, fit, columns, rows, title, pageDate);
    std::optional<geometry::Page> sizes;
    if (out.text) {
      sizes = TextSizes(pageKind, rows, columns, topMargin, title);
      topMargin = sizes->topMargin;  // intended: each page's centring raise carries to the next page
    }
    Emit(pageKind, rows, columns, title, sizes, out);
  } while (!eng_vmt::DateAfter(last, pageDate));
}

// Daily pages: one geometry, a page per shown day.
void DayPages(DateRec pageDate, DateRec last, Output& out) {
  int16_t rows = 1;
  std::string title;
  std::optional<geometry::Page> sizes;
  if (out.text)
    sizes = geometry::BoxSizes(PageKind::Day, 1, 1, settings::PageLines_i, settings::TopMargin);
  do {
    grid::MonthVars(BoxKind::Day, pageDate, last, true, 1, rows, title, pageDate);
    if (title.empty()) continue;
    if (sizes) writer::CheckTitles(std::string(sizes->margin, ' '), title, *sizes);
    Emit(PageKind::Day, 1, 1, title, sizes, out);
  } while (!eng_vmt::DateAfter(last, pageDate));
}

// Weekly pages: one geometry, a page per week that has a day to show.
void WeekPages(DateRec pageDate, DateRec last, Output& out) {
  const int16_t rows = settings::DaysPerWeek_i, columns = 1;
  std::string title;
  std::optional<geometry::Page> sizes;
  if (out.text) {
    sizes = geometry::BoxSizes(PageKind::Weekly, rows, columns, settings::PageLines_i,
                               settings::TopMargin);
  }
  do {
    if (!grid::WeekVars(pageDate, last, columns, rows, title, pageDate)) continue;
    if (sizes) writer::CheckTitles(std::string(sizes->margin, ' '), title, *sizes);
    Emit(PageKind::Weekly, rows, columns, title, sizes, out);
  } while (!eng_vmt::DateAfter(last, pageDate));
}

// Every page of a calendar of `kind`, between the writers' begin and end.
void Pages(std::optional<PageKind> kind, DateRec first, DateRec last, Output& out) {
  for (const walk::Writer& w : out.writers)
    if (w.begin) w.begin(CalendarOf(kind.value_or(PageKind::Monthly)));
  if (kind) {
    switch (*kind) {
      case PageKind::Monthly: BoxPages(BoxKind::Monthly, 0, first, last, true, out); break;
      case PageKind::Specified:
        BoxPages(BoxKind::Specified, settings::WeeksPerPage_i, first, last, false, out);
        break;
      case PageKind::Weekly: WeekPages(first, last, out); break;
      case PageKind::Day: DayPages(first, last, out); break;
    }
  }
  for (const walk::Writer& w : out.writers)
    if (w.end) w.end();
}

}  // namespace

void ReadDay(const CellRec& cell, walk::Day& day) {
  day.cell = cell;
  day.holiday.reset();
  if (settings::Holiday_l) {
    HolidayR& holiday = runstate::NextHoliday;
    language::GetNextHoliday(cell.Date, holiday);
    if (holiday.Date.day != 0 && eng_vmt::DateEqual(holiday.Date, cell.Date))
      day.holiday = holiday.Name;
  }
  size_t n = 0;
  if (cell.Active) {
    if (settings::Display_l) progress::DisplayDate(cell.Date);
    const int tables = std::min<int32_t>(settings::DataTables_i, MaxTables);
    for (int16_t t = 1; t <= tables; ++t) {
      for (;;) {
        // The entries are read into the room of the page before.
        if (n == day.entries.size()) day.entries.emplace_back();
        walk::Entry& e = day.entries[n];
        if (!retrieve::RetrieveData(cell.Date, t, e.text)) break;
        e.table = t;
        e.record = runstate::CurrDataRec_i[t] - 1;
        ++n;
      }
    }
  }
  day.entries.resize(n);
}

void ReadPage(PageKind kind, int16_t rows, int16_t columns, const std::string& title,
              walk::Page& page) {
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
      ReadDay(runstate::CellStatus[cell], page.days[static_cast<size_t>((r - 1) * columns + c - 1)]);
    }
  }
}

walk::Calendar CalendarOf(PageKind kind) {
  using namespace settings;
  walk::Calendar calendar;
  calendar.title = Title_a;
  calendar.kind = kind;
  calendar.firstDow = FirstDOW_i;
  calendar.daysPerWeek = DaysPerWeek_i;
  calendar.withMonth = WithMonth_l;
  for (int i = 0; i < 8; ++i) calendar.dayNames[i] = DOW[i];
  for (int i = 0; i < 13; ++i) {
    calendar.monthNames[i] = MOY_r[i];
    calendar.shortMonthNames[i] = MON_r[i];
  }
  const int tables = std::min<int32_t>(DataTables_i, MaxTables);
  calendar.tableNames.assign(1, "");
  for (int t = 1; t <= tables; ++t) calendar.tableNames.push_back(Input_a + std::to_string(t + 2));
  return calendar;
}

void CalendarPages(std::optional<PageKind> kind, DateRec first, DateRec last,
                   const std::vector<walk::Writer>& writers) {
  Output out{true, writers, {}};
  Pages(kind, first, last, out);
}

void WalkTables(const std::vector<walk::Writer>& writers) {
  std::optional<PageKind> kind;
  DateRec first, last;
  spectable::ReadSpecTable(kind, first, last);
  runfiles::OpenInputs(first, last);
  Output out{false, writers, {}};
  Pages(kind, first, last, out);
  runfiles::CloseInputs();
}

}  // namespace pageloop
