#include "kalvento/driver.h"

#include "kalvento/geometry.h"
#include "kalvento/grid.h"
#include "kalvento/monthly.h"
#include "kalvento/outfile.h"
#include "kalvento/print.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "kalvento/spectable.h"
#include "kalvento/weekly.h"
#include "units/eng_vmt.h"
#include "units/fwrite.h"

namespace driver {

namespace {

// Monthly and specified-range pages: the grid first, then its geometry.
void BoxPages(const std::string& kind, DateRec pageDate, DateRec last, bool fit) {
  int16_t columns = settings::DaysPerWeek_i;
  int16_t rows = kind == "Specified" ? settings::WeeksPerPage_i : 0;
  std::string title;
  do {
    grid::MonthVars(kind, pageDate, last, fit, columns, rows, title, pageDate);
    geometry::BoxSizes(kind, rows, columns, settings::PageLines_i);
    monthly::DrawMonthly(kind, rows, columns, title);
  } while (!eng_vmt::DateAfter(last, pageDate));
}

// Daily pages: one geometry, a page per shown day.
void DayPages(DateRec pageDate, DateRec last) {
  int16_t rows = 1;
  std::string title;
  geometry::BoxSizes("Day", 1, 1, settings::PageLines_i);
  do {
    grid::MonthVars("Day", pageDate, last, true, 1, rows, title, pageDate);
    if (!title.empty()) monthly::DrawMonthly("Day", 1, 1, title);
  } while (!eng_vmt::DateAfter(last, pageDate));
}

// Weekly pages: one geometry, a page per week that has a day to show.
void WeekPages(DateRec pageDate, DateRec last) {
  int16_t rows = settings::DaysPerWeek_i, columns = 1;
  std::string title;
  geometry::BoxSizes("Weekly", rows, columns, settings::PageLines_i);
  do {
    if (grid::WeekVars(pageDate, last, columns, rows, title, pageDate)) {
      weekly::DrawWeekly("Weekly", rows, columns, title);
    }
  } while (!eng_vmt::DateAfter(last, pageDate));
}

}  // namespace

void Calendar(const std::string& runArgument) {
  std::string kind;
  DateRec first, last;
  bool fit = false;
  spectable::Initialize(kind, first, last, fit);
  if (kind == "Monthly" || kind == "Specified") {
    BoxPages(kind, first, last, kind == "Monthly" && fit);
  } else if (kind == "Weekly") {
    WeekPages(first, last);
  } else if (kind == "Day") {
    DayPages(first, last);
  }
  fw::Window(1, 1, 80, 25);
  runfiles::CloseRunFiles();
  if (settings::Dest_a != "S") {
    outfile::Close(runstate::Calendar2_f);
    return;
  }
  if (runArgument != "4") print::BrowsePrint(false);
}

}  // namespace driver
