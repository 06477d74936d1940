#include "kalvento/driver.h"

#include <optional>

#include "kalvento/icsfile.h"
#include "kalvento/pageloop.h"
#include "kalvento/print.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/settings.h"
#include "kalvento/spectable.h"
#include "screen/fwrite.h"
#include "units/outfile.h"

namespace driver {

void Calendar(const std::string& runArgument, const std::vector<walk::Writer>& writers) {
  std::optional<PageKind> kind;
  DateRec first, last;
  spectable::Initialize(kind, first, last);
  // An iCalendar destination is written as the pages come.
  icsfile::File ics;
  std::vector<walk::Writer> all = writers;
  if (runfiles::OpenIcsDestination(ics)) all.push_back(icsfile::Writer(ics));
  // No kind checked: no page, the files are still closed and shown.
  pageloop::CalendarPages(kind, first, last, all);
  fw::Window(1, 1, 80, 25);
  runfiles::CloseRunFiles();
  if (settings::Dest_r != Destination::Screen) {
    outfile::Close(runstate::Calendar2_f);
    runfiles::DeliverDestination(ics);
    return;
  }
  if (runArgument != "4") print::BrowsePrint(false);
}

}  // namespace driver
