#include "kalvento/exportfile.h"

#include <cstdlib>
#include <ctime>
#include <memory>
#include <string_view>
#include <utility>

#include "kalvento/html.h"
#include "kalvento/ics.h"
#include "kalvento/pagebytes.h"
#include "kalvento/pageloop.h"
#include "kalvento/version.h"

namespace exportfile {

namespace {

// The file being written and the outcome of putting it in place.
struct Out {
  delivery::OutputFile file;
  failure::Status done;
};

// The writer of `target`'s kind into `out`, which it puts in place at the
// end: iCalendar events stamped with SOURCE_DATE_EPOCH, else the time now;
// an HTML page on the sheet of `setup`.
walk::Writer WriterTo(const delivery::Target& target, const std::shared_ptr<Out>& out,
                      const pdf::PageSetup& setup) {
  auto sink = [out](std::string_view bytes) { delivery::Put(out->file, bytes); };
  pagebytes::Format format;
  if (target.kind == delivery::Kind::Ics) {
    const int64_t stamp = ics::StampTime(std::getenv("SOURCE_DATE_EPOCH"), std::time(nullptr));
    format = ics::Format(KALVENTO_VERSION, stamp);
  } else {
    format = html::Format(html::SheetFor(setup));
  }
  // A regular file never blocks a write for long: it is written aside.
  const bool aside = out->file.sink.kind == target::Kind::Whole;
  walk::Writer w = pagebytes::Writer(std::move(format), sink, aside);
  w.end = [out, end = w.end] {
    end();
    out->done = delivery::Close(out->file);
  };
  return w;
}

}  // namespace

bool Writes(const delivery::Target& target) {
  return target.kind == delivery::Kind::Ics || target.kind == delivery::Kind::Html;
}

walk::Writer RunWriter(const delivery::Target& target, const std::vector<std::string>& runFiles,
                       const pdf::PageSetup& setup) {
  auto out = std::make_shared<Out>();
  failure::Status opened = delivery::Open(target, runFiles, out->file);
  if (opened.code != 0) failure::Fail(opened);
  walk::Writer w = WriterTo(target, out, setup);
  w.end = [out, end = w.end] {
    end();
    if (out->done.code != 0) failure::Fail(out->done);
  };
  return w;
}

failure::Status Print(const Command& command, const delivery::Target& target,
                      const std::vector<std::string>& runFiles, const pdf::PageSetup& setup) {
  auto out = std::make_shared<Out>();
  failure::Status opened = delivery::Open(target, runFiles, out->file);
  if (opened.code != 0) return opened;
  pageloop::WalkTables(command, {WriterTo(target, out, setup)});
  return out->done;
}

}  // namespace exportfile
