/*
 * Writes the HTML page to a file through a page writer whose end also commits it. Both entry
 * points create the file before any page is made, but RunWriter ends the run on a failure while
 * Print returns it. The writer's callbacks share one Out, which keeps the file alive after
 * RunWriter returns.
 */
#include "kalvento/htmlfile.h"

#include <memory>

#include "kalvento/html.h"
#include "kalvento/pageloop.h"
#include "units/wholefile.h"

namespace htmlfile {

namespace {

// The file being written and the outcome of putting it in place.
struct Out {
  wholefile::File file;
  failure::Status done;
};

// The page writer that writes to `out` and commits it at the end.
walk::Writer PageTo(const std::shared_ptr<Out>& out, const pdf::PageSetup& setup) {
  walk::Writer w = html::Writer([out](std::string_view bytes) { wholefile::Append(out->file, bytes); },
                                html::SheetFor(setup));
  // The old end is copied before `w.end` is replaced, and runs first so the document's last bytes
  // are in the file before the commit.
  w.end = [out, end = w.end] {
    end();
    out->done = wholefile::Commit(out->file);
  };
  return w;
}

}  // namespace

walk::Writer RunWriter(const delivery::Target& target, const std::vector<std::string>& runFiles,
                       const pdf::PageSetup& setup) {
  auto out = std::make_shared<Out>();
  failure::Status opened = delivery::CreateWhole(target.name, runFiles, out->file);
  if (opened.code != 0) failure::Fail(opened);
  walk::Writer w = PageTo(out, setup);
  // Checked after PageTo's end, which sets `done`.
  w.end = [out, end = w.end] {
    end();
    if (out->done.code != 0) failure::Fail(out->done);
  };
  return w;
}

failure::Status Print(const Command& command, const delivery::Target& target,
                      const std::vector<std::string>& runFiles, const pdf::PageSetup& setup) {
  auto out = std::make_shared<Out>();
  failure::Status opened = delivery::CreateWhole(target.name, runFiles, out->file);
  if (opened.code != 0) return opened;
  pageloop::WalkTables(command, {PageTo(out, setup)});
  // Set by the writer's end during the walk; `out` is still held here, so it outlives the writer.
  return out->done;
}

}  // namespace htmlfile
