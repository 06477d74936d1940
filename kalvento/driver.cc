#include "kalvento/driver.h"

#include <optional>

#include "delivery/delivery.h"
#include "kalvento/htmlfile.h"
#include "kalvento/pageloop.h"
#include "kalvento/print.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/runtables.h"
#include "kalvento/settings.h"
#include "kalvento/spectable.h"
#include "screen/fwrite.h"
#include "units/outfile.h"

namespace driver {

void Calendar(const std::string& runArgument, const std::vector<walk::Writer>& writers) {
  std::optional<PageKind> kind;
  DateRec first, last;
  spectable::Initialize(kind, first, last);
  // An HTML destination gets the page in place of the print, its file
  // checked before any page is made.
  std::vector<walk::Writer> all = writers;
  if (settings::Dest_r != Destination::Screen && settings::Address_r.kind == delivery::Kind::Html)
    all.push_back(htmlfile::RunWriter(settings::Address_r, runtables::RunFiles(runtables::FromSettings()),
                                      {settings::PageLines_i, settings::PageChars_i}));
  // No kind checked: no page, the files are still closed and shown.
  pageloop::CalendarPages(kind, first, last, all);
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
