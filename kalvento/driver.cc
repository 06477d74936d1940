#include "kalvento/driver.h"

#include <optional>

#include "delivery/delivery.h"
#include "kalvento/exportfile.h"
#include "kalvento/pageloop.h"
#include "kalvento/print.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/runtables.h"
#include "kalvento/spectable.h"
#include "screen/fwrite.h"
#include "units/outfile.h"

namespace driver {

void Calendar(const Command& command, const std::string& runArgument,
              const std::vector<walk::Writer>& writers) {
  std::optional<PageKind> kind;
  DateRec first, last;
  const RunSpec spec = spectable::Initialize(command, kind, first, last);
  // An iCalendar or HTML destination is written as the pages come (an HTML
  // page in place of the print), its file checked before any page is made.
  std::vector<walk::Writer> all = writers;
  const delivery::Target target = delivery::Parse(spec.Address_a);
  if (spec.Dest_r != Destination::Screen && exportfile::Writes(target))
    all.push_back(exportfile::RunWriter(target, runtables::RunFiles(runtables::FromSpec(spec)),
                                        {spec.PageLines_i, spec.PageChars_i}));
  // No kind checked: no page, the files are still closed and shown.
  pageloop::CalendarPages(spec, kind, first, last, all);
  fw::Window(1, 1, 80, 25);
  runfiles::CloseRunFiles(spec);
  if (spec.Dest_r != Destination::Screen) {
    outfile::Close(runstate::Calendar2_f);
    runfiles::DeliverDestination(spec);
    return;
  }
  if (runArgument != "4") print::BrowsePrint(command, false);
}

}  // namespace driver
