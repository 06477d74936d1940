#include "kalvento/pageloop.h"

#include <algorithm>
#include <utility>

#include "base/failure.h"
#include "kalvento/geometry.h"
#include "kalvento/grid.h"
#include "kalvento/language.h"
#include "kalvento/monthly.h"
#include "kalvento/progress.h"
#include "kalvento/readahead.h"
#include "kalvento/retrieve.h"
#include "kalvento/runfiles.h"
#include "kalvento/spectable.h"
#include "kalvento/weekly.h"

namespace pageloop {

namespace {

// The loop of one run: its set-up and open tables, where the pages
// go (the text calendar when `text`, the run files being open, and
// `writers`; or, when `plan` is set, only the dates of their active days,
// into it), the reading of the data tables ahead of the pages (none: read
// here), the indents that the pages' boxes leave, the grid of the page in
// work, and `page`, the one page value of the run, read anew for every
// page so that its days and entries keep their room (and `room`, the room
// of entries that no day of it holds).
struct Loop {
  const RunSpec& spec;
  RunTables& tables;
  bool text = false;
  const std::vector<walk::Writer>& writers;
  std::vector<DateRec>* plan = nullptr;
  readahead::Ahead* ahead = nullptr;
  IndentAry indents = spec.Indent_a;
  CellAry cells{};  // the grid of the page in work
  walk::Page page{};
  Room room{};
  std::vector<walk::Entry> hot{};  // the entries a page without other writers hands on
};

// Gives the texts of `entries` from `from` on to `room`, and drops those
// entries.
void Release(std::vector<walk::Entry>& entries, size_t from, Room& room) {
  for (size_t i = from; i < entries.size(); ++i) room.push_back(std::move(entries[i].text));
  entries.resize(from);
}

// ReadDay, the entries taken from `ahead` when the tables are read ahead.
void ReadDayFrom(const RunSpec& spec, RunTables& tables, readahead::Ahead* ahead,
                 const CellRec& cell, walk::Day& day, Room& room) {
  day.cell = cell;
  day.holiday.reset();
  if (spec.Holiday_l) {
    language::GetNextHoliday(spec, cell.Date, tables);
    const HolidayR& holiday = tables.NextHoliday;
    if (holiday.Date.day != 0 && daterec::DateEqual(holiday.Date, cell.Date))
      day.holiday = holiday.Name;
  }
  size_t n = 0;
  if (cell.Active) {
    if (spec.Display_l) progress::DisplayDate(spec, cell.Date);
    if (ahead) {
      n = readahead::Take(*ahead, cell.Date, day.entries, 0, room);
    } else {
      const int count = std::min<int32_t>(spec.DataTables_i, MaxTables);
      for (int16_t t = 1; t <= count; ++t)
        n = readahead::ReadTableDay(spec, tables, cell.Date, t, day.entries, n, room);
    }
  }
  Release(day.entries, n, room);
}

// Reads box `box` of the loop's page, set by StartPage.
void ReadBox(Loop& out, size_t box) {
  walk::Day& day = out.page.days.at(box);
  ReadDayFrom(out.spec, out.tables, out.ahead, day.cell, day, out.room);
}

// The dates of the active boxes of the page StartPage set, for the plan.
void PlanPage(const walk::Page& page, std::vector<DateRec>& plan) {
  for (const walk::Day& day : page.days)
    if (day.cell.Active) plan.push_back(day.cell.Date);
}

// Reads the page in the loop's grid and hands it on: to the text calendar laid
// out by `sizes` (when there is one), then, read whole, to every writer.
void Emit(PageKind kind, int16_t rows, int16_t columns, const std::string& title,
          const std::optional<geometry::Page>& sizes, Loop& out) {
  if (out.plan) {
    StartPage(out.cells, kind, rows, columns, title, out.page, out.room);
    PlanPage(out.page, *out.plan);
    return;
  }
  if (!sizes) {
    StartPage(out.cells, kind, rows, columns, title, out.page, out.room);
    for (size_t i = 0; i < out.page.days.size(); ++i) ReadBox(out, i);
  } else {
    // The text calendar reads each box just before it places its entries,
    // while they are fresh. When no other writer wants the page, one list
    // of entries goes on from each box placed to the next, so that the run
    // holds a day's entries rather than a page's.
    StartPage(out.cells, kind, rows, columns, title, out.page, out.room);
    const bool whole = !out.writers.empty();
    std::vector<walk::Day>& days = out.page.days;
    const daybox::ReadBox read = [&](size_t box) {
      if (!whole) {
        if (box > 0) std::swap(days[box - 1].entries, out.hot);
        std::swap(days.at(box).entries, out.hot);
      }
      ReadBox(out, box);
    };
    if (kind == PageKind::Weekly)
      weekly::DrawWeekly(out.spec, out.page, *sizes, out.indents, out.tables.files,
                         out.tables.Overflow_r, read);
    else
      monthly::DrawMonthly(out.spec, out.page, *sizes, out.indents, out.tables.files,
                           out.tables.Overflow_r, read);
    if (!whole && !days.empty()) std::swap(days.back().entries, out.hot);
  }
  if (out.writers.size() == 1 && out.writers[0].keep) {
    out.writers[0].keep(out.page);
    return;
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
    grid::MonthVars(out.spec, out.tables, out.cells, kind, pageDate, last, fit, columns, rows,
                    title, pageDate);
    std::optional<geometry::Page> sizes;
    if (out.text) {
      sizes =
          geometry::BoxSizes(out.spec, pageKind, rows, columns, out.spec.PageLines_i, topMargin);
      topMargin =
          sizes->topMargin;  // intended: each page's centring raise carries to the next page
    }
    Emit(pageKind, rows, columns, title, sizes, out);
  } while (!daterec::DateAfter(last, pageDate));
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
    grid::MonthVars(out.spec, out.tables, out.cells, BoxKind::Day, pageDate, last, true, 1, rows,
                    title, pageDate);
    if (title.empty()) continue;
    Emit(PageKind::Day, 1, 1, title, sizes, out);
  } while (!daterec::DateAfter(last, pageDate));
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
    if (!grid::WeekVars(out.spec, out.tables, out.cells, pageDate, last, columns, rows, title,
                        pageDate))
      continue;
    Emit(PageKind::Weekly, rows, columns, title, sizes, out);
  } while (!daterec::DateAfter(last, pageDate));
}

// Every page of a calendar of `kind`, in order.
void EachPage(std::optional<PageKind> kind, DateRec first, DateRec last, Loop& out) {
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
}

// The active days of the pages of a calendar of `kind` in the order the
// pages read them: the pages laid out once without their entries (and
// without holidays, which move no box).
std::vector<DateRec> Plan(std::optional<PageKind> kind, DateRec first, DateRec last,
                          const Loop& out) {
  RunSpec spec = out.spec;
  spec.Holiday_l = false;
  std::vector<DateRec> plan;
  const std::vector<walk::Writer> none;
  Loop planning{spec, out.tables, false, none, &plan};
  EachPage(kind, first, last, planning);
  return plan;
}

// Every page of a calendar of `kind`, between the writers' begin and end,
// the data tables read ahead of the pages.
void Pages(std::optional<PageKind> kind, DateRec first, DateRec last, Loop& out) {
  readahead::Reader ahead = readahead::Start(out.spec, out.tables, Plan(kind, first, last, out));
  out.ahead = ahead.get();
  for (const walk::Writer& w : out.writers)
    if (w.begin) w.begin(CalendarOf(out.spec, kind.value_or(PageKind::Monthly)));
  EachPage(kind, first, last, out);
  for (const walk::Writer& w : out.writers)
    if (w.end) w.end();
  out.ahead = nullptr;
}

}  // namespace

void ReadDay(const RunSpec& spec, RunTables& tables, const CellRec& cell, walk::Day& day,
             Room& room) {
  ReadDayFrom(spec, tables, nullptr, cell, day, room);
}

void StartPage(const CellAry& cells, PageKind kind, int16_t rows, int16_t columns,
               const std::string& title, walk::Page& page, Room& room) {
  failure::Require(rows >= 1 && columns >= 1 && columns <= 7 &&
                   (kind == PageKind::Weekly ? rows <= 7 : rows * 7 <= MaxCells));
  page.kind = kind;
  page.title = title;
  page.rows = rows;
  page.columns = columns;
  const size_t count = static_cast<size_t>(rows * columns);
  for (size_t i = count; i < page.days.size(); ++i) Release(page.days[i].entries, 0, room);
  page.days.resize(count);
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= columns; ++c) {
      // A weekly page's days stand in cells 1..rows, one a row.
      const int cell = kind == PageKind::Weekly ? r : (r - 1) * 7 + c;
      page.days[static_cast<size_t>((r - 1) * columns + c - 1)].cell = cells[cell];
    }
  }
}

void ReadPage(const RunSpec& spec, RunTables& tables, const CellAry& cells, PageKind kind,
              int16_t rows, int16_t columns, const std::string& title, walk::Page& page,
              Room& room) {
  StartPage(cells, kind, rows, columns, title, page, room);
  for (walk::Day& day : page.days) ReadDay(spec, tables, day.cell, day, room);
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

void CalendarPages(const RunSpec& spec, RunTables& tables, std::optional<PageKind> kind,
                   DateRec first, DateRec last, const std::vector<walk::Writer>& writers) {
  Loop out{spec, tables, true, writers};
  Pages(kind, first, last, out);
}

void WalkTables(const Command& command, const std::vector<walk::Writer>& writers) {
  std::optional<PageKind> kind;
  DateRec first, last;
  RunSpec spec = spectable::ReadSpecTable(command, kind, first, last);
  RunTables tables = runfiles::OpenInputs(spec, first, last);
  Loop out{spec, tables, false, writers};
  Pages(kind, first, last, out);
  runfiles::CloseInputs(spec, tables);
}

}  // namespace pageloop
