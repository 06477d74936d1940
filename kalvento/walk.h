// The run's pages, days and entries as values: what the page loop reads
// from the tables once, in ascending date order, and what every writer of
// the run draws from (the text pages, the iCalendar file, the HTML page).
// A writer is handed one Calendar value, then each Page as it is made; it
// keeps no page after the next arrives, so memory does not grow with the
// run.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "kalvento/pagekind.h"
#include "kalvento/records.h"
#include "units/daterec.h"
#include "units/limits.h"

namespace walk {

// One entry of a day: the data table it comes from (1..DataTables), its
// record number in that table (1 = first), and its text as the day boxes
// show it: its fields formatted and joined, whole (the part a day box moves
// to the overflow table included), code page 437, line feeds kept.
struct Entry {
  int16_t table = 0;
  int32_t record = 0;
  std::string text;
};

// One box of a page. `cell` tells its date (day 0: an empty box), whether
// it is shown with data and whether it is shaded; `holiday` is the name of
// the holiday on that date where holidays are shown (an empty name is a
// holiday without a name); `entries` are the day's entries in the run's
// order (table by table, in table order within a table). A box that is not
// active holds no entries.
struct Day {
  CellRec cell;
  std::optional<std::string> holiday;
  std::vector<Entry> entries;
};

// One page of the run: its kind, its title as the text calendar gives it,
// and its boxes in the order the text calendar draws them: for box-grid
// pages (Monthly, Specified, Day) `rows` week rows of `columns` boxes, row
// by row; for a Weekly page its `rows` days, one a row, `columns` 1.
struct Page {
  PageKind kind = PageKind::Monthly;
  std::string title;
  int16_t rows = 0;
  int16_t columns = 0;
  std::vector<Day> days;
};

// What the writers need of the run beside its pages, read once before the
// first page.
struct Calendar {
  std::string title;  // the specification table's Title
  PageKind kind = PageKind::Monthly;
  int16_t firstDow = 1;     // weekday of a row's first box, 1 = Sunday
  int16_t daysPerWeek = 7;  // boxes a row shows
  bool withMonth = false;   // day labels carry the short month name
  DowArray dayNames;        // the language's weekday names, [1] = Sunday
  MoyArray monthNames;      // the language's month names, [1] = January
  MoyArray shortMonthNames;
  // The data tables' names as the run opened them, [1..tables] ([0] unused),
  // without the private directory or the extension, such as "xxinput3".
  std::vector<std::string> tableNames;
};

// A writer of the run's pages: `begin` once before the first page, `page`
// for every page in order, `end` once after the last (not called when the
// run fails). A writer that keeps pages for a while may also take them:
// the run's only writer is handed each page by `keep` when it has one, and
// leaves in its place a page it no longer needs, whose room the next page
// takes.
struct Writer {
  std::function<void(const Calendar&)> begin;
  std::function<void(const Page&)> page;
  std::function<void()> end;
  std::function<void(Page&)> keep;
};

}  // namespace walk
