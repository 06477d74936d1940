#include "kalvento/entry.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "kalvento/driver.h"
#include "kalvento/print.h"
#include "kalvento/settings.h"
#include "units/eng_vmt.h"
#include "units/browse.h"
#include "units/terminal.h"

namespace entry {

namespace {

using namespace settings;

// Call types that start the engine: run the work between start and stop.
template <typename Work>
void WithEngine(const std::string& sortOrder, Work work) {
  eng_vmt::InitEngine(sortOrder);
  work();
  eng_vmt::PX(paradox::PXExit());
}

}  // namespace

void DeleteFile(const std::string& name) {
  int fd = ::open(name.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return;
  if (::close(fd) != 0 || ::unlink(name.c_str()) != 0) eng_vmt::FailErrno(errno, false);
}

void Run(const std::vector<std::string>& params) {
  PxErrMsg_a.clear();
  if (params.size() != 5) {
    terminal::WriteConsoleLine("Kalvento runs from within Paradox");
    return;
  }
  CallType_a = params[0].substr(0, 1);
  PrivDir_a = params[1];
  Monitor_a = params[2];
  SortOrder_a = params[3];
  if (PrivDir_a == "NONE") PrivDir_a.clear();

  if (CallType_a == "V") {
    print::BrowsePrint(true);
  } else if (CallType_a == "D") {
    DeleteFile(PrivDir_a + TextFile_a);
    DeleteFile(PrivDir_a + PrintFile_a);
  } else if (CallType_a == "C") {
    WithEngine(params[3], [&] { driver::Calendar(params[4]); });
  } else if (CallType_a == "P") {
    WithEngine(params[3], [] { print::PrintFile(false); });
  } else {
    WithEngine(params[3], [] {});
  }
  browse::ShowCursor();
}

}  // namespace entry
