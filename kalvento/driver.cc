#include "kalvento/driver.h"

#include <optional>

#include "delivery/delivery.h"
#include "kalvento/exportfile.h"
#include "kalvento/pageloop.h"
#include "kalvento/print.h"
#include "kalvento/runfiles.h"
#include "kalvento/runtables.h"
#include "kalvento/spectable.h"
#include "screen/fwrite.h"
#include "units/outfile.h"

namespace driver {

namespace {

// The calendar run into `tables`, which the caller owns so that a failure
// finds the files as far as they were written.
void Run(const Command& command, const std::string& runArgument,
         const std::vector<walk::Writer>& writers, RunTables& tables) {
  std::optional<PageKind> kind;
  DateRec first, last;
  RunSpec read = spectable::ReadSpecTable(command, kind, first, last);
  runfiles::OpenRunFiles(read, tables, first, last);
  const RunSpec& spec = read;  // complete: nothing changes it from here on
  // An iCalendar or HTML destination is written as the pages come (an HTML
  // page in place of the print), its file checked before any page is made.
  std::vector<walk::Writer> all = writers;
  const delivery::Target target = delivery::Parse(spec.Address_a);
  if (spec.Dest_r != Destination::Screen && exportfile::Writes(target))
    all.push_back(exportfile::RunWriter(target, runtables::RunFiles(runtables::FromSpec(spec)),
                                        {spec.PageLines_i, spec.PageChars_i}));
  // No kind checked: no page, the files are still closed and shown.
  pageloop::CalendarPages(spec, tables, kind, first, last, all);
  fw::Window(1, 1, 80, 25);
  runfiles::CloseRunFiles(spec, tables);
  if (spec.Dest_r != Destination::Screen) {
    outfile::Close(tables.files.Calendar2_f);
    runfiles::DeliverDestination(spec);
    return;
  }
  if (runArgument != "4") print::BrowsePrint(command, false);
}

}  // namespace

void Calendar(const Command& command, const std::string& runArgument,
              const std::vector<walk::Writer>& writers) {
  RunTables tables;
  try {
    Run(command, runArgument, writers, tables);
  } catch (...) {
    // A failed run, or one a signal ends, leaves the lines it has made.
    runfiles::FlushRunFiles(tables.files);
    throw;
  }
}

}  // namespace driver
