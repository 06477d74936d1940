#include "kalvento/entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "kalvento/driver.h"
#include "kalvento/print.h"
#include "kalvento/settings.h"
#include "units/eng_vmt.h"
#include "units/browse.h"
#include "units/format.h"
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
  // Only a regular file that opens for reading is deleted; a directory, a
  // device or a pipe of that name is passed over like a missing file.
  struct stat st;
  if (::stat(name.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return;
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  if (::close(fd) != 0 || ::unlink(name.c_str()) != 0) {
    eng_vmt::FailIo(errno, eng_vmt::Io::Open);
  }
}

void Run(const std::vector<std::string>& params) {
  eng_vmt::PxErrMsg_a.clear();
  if (params.size() != 5) {
    terminal::WriteConsoleLine("Kalvento runs from within Paradox");
    return;
  }
  CallType_a = params[0].substr(0, 1);
  PrivDir_a = format::Cut255(params[1]);
  Monitor_a = format::Cut255(params[2]);
  SortOrder_a = params[3];
  if (PrivDir_a == "NONE") PrivDir_a.clear();
  eng_vmt::SetErrorDir(PrivDir_a);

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
