#include "kalvento/driver.h"

#include <optional>

#include "kalvento/geometry.h"
#include "kalvento/grid.h"
#include "kalvento/monthly.h"
#include "kalvento/print.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "kalvento/spectable.h"
#include "kalvento/weekly.h"
#include "screen/fwrite.h"
#include "units/outfile.h"

namespace driver {

namespace {

// Monthly and specified-range pages: the grid first, then its geometry.
// `rows` is WeeksPerPage_i for Specified; Monthly pages count their own.
void BoxPages(BoxKind kind, int16_t rows, DateRec pageDate, DateRec last, bool fit) {
  int16_t columns = settings::DaysPerWeek_i;
  int16_t topMargin = settings::TopMargin;
  std::string title;
  do {
    grid::MonthVars(kind, pageDate, last, fit, columns, rows, title, pageDate);
    geometry::Page page =
        geometry::BoxSizes(ToPageKind(kind), rows, columns, settings::PageLines_i, topMargin);
    topMargin = page.topMargin;  // intended: each page's centring raise carries to the next page
    monthly::DrawMonthly(kind, rows, columns, title, page, runstate::Overflow_r);
  } while (!daterec::DateAfter(last, pageDate));
}

// Daily pages: one geometry, a page per shown day.
void DayPages(DateRec pageDate, DateRec last) {
  int16_t rows = 1;
  std::string title;
  const geometry::Page page =
      geometry::BoxSizes(PageKind::Day, 1, 1, settings::PageLines_i, settings::TopMargin);
  do {
    grid::MonthVars(BoxKind::Day, pageDate, last, true, 1, rows, title, pageDate);
    if (!title.empty()) monthly::DrawMonthly(BoxKind::Day, 1, 1, title, page, runstate::Overflow_r);
  } while (!daterec::DateAfter(last, pageDate));
}

// Weekly pages: one geometry, a page per week that has a day to show.
void WeekPages(DateRec pageDate, DateRec last) {
  int16_t rows = settings::DaysPerWeek_i, columns = 1;
  std::string title;
  const geometry::Page page =
      geometry::BoxSizes(PageKind::Weekly, rows, columns, settings::PageLines_i, settings::TopMargin);
  do {
    if (grid::WeekVars(pageDate, last, columns, rows, title, pageDate)) {
      weekly::DrawWeekly(rows, columns, title, page, runstate::Overflow_r);
    }
  } while (!daterec::DateAfter(last, pageDate));
}

// The pages of a calendar of `kind`.
void Pages(PageKind kind, DateRec first, DateRec last, bool fit) {
  switch (kind) {
    case PageKind::Monthly: return BoxPages(BoxKind::Monthly, 0, first, last, fit);
    case PageKind::Specified:
      return BoxPages(BoxKind::Specified, settings::WeeksPerPage_i, first, last, false);
    case PageKind::Weekly: return WeekPages(first, last);
    case PageKind::Day: return DayPages(first, last);
  }
}

}  // namespace

void Calendar(const std::string& runArgument) {
  std::optional<PageKind> kind;
  DateRec first, last;
  bool fit = false;
  spectable::Initialize(kind, first, last, fit);
  // No kind checked: no page, the files are still closed and shown.
  if (kind) Pages(*kind, first, last, fit);
  fw::Window(1, 1, 80, 25);
  runfiles::CloseRunFiles();
  if (settings::Dest_r != Destination::Screen) {
    outfile::Close(runstate::Calendar2_f);
    runfiles::DeliverDestination();
    return;
  }
  if (runArgument != "4") print::BrowsePrint(false);
}

}  // namespace driver
