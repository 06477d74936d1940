#include "kalvento/driver.h"

#include <optional>

#include "kalvento/pageloop.h"
#include "kalvento/print.h"
#include "kalvento/runfiles.h"
#include "kalvento/runstate.h"
#include "kalvento/spectable.h"
#include "screen/fwrite.h"
#include "units/outfile.h"

namespace driver {

void Calendar(const Command& command, const std::string& runArgument,
              const std::vector<walk::Writer>& writers) {
  std::optional<PageKind> kind;
  DateRec first, last;
  RunSpec read = spectable::ReadSpecTable(command, kind, first, last);
  RunTables tables = runfiles::OpenRunFiles(read, first, last);
  const RunSpec& spec = read;  // complete: nothing changes it from here on
  // No kind checked: no page, the files are still closed and shown.
  pageloop::CalendarPages(spec, tables, kind, first, last, writers);
  fw::Window(1, 1, 80, 25);
  runfiles::CloseRunFiles(spec, tables);
  if (spec.Dest_r != Destination::Screen) {
    outfile::Close(runstate::Calendar2_f);
    runfiles::DeliverDestination(spec);
    return;
  }
  if (runArgument != "4") print::BrowsePrint(command, false);
}

}  // namespace driver
