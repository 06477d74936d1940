#include "kalvento/entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "kalvento/driver.h"
#include "kalvento/endrun.h"
#include "kalvento/eng_vmt.h"
#include "kalvento/print.h"
#include "kalvento/settings.h"
#include "screen/browse.h"
#include "screen/terminal.h"
#include "units/format.h"

namespace entry {

namespace {

constexpr size_t MaxPathChars = 255;  // characters of a file name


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
    failure::Fail(failure::IoFailure(errno, failure::Io::Open, "cannot delete " + name));
  }
}

void Run(const std::vector<std::string>& params) {
  eng_vmt::PxErrMsg_a.clear();
  if (params.size() != 5) {
    terminal::WriteConsoleLine("Kalvento runs from within Paradox");
    return;
  }
  settings::CallType_a = params[0].substr(0, 1);
  // A longer prefix cut to its first 255 characters would name another
  // directory (an ancestor of the one given): refused before any file.
  if (params[1].size() > MaxPathChars) {
    failure::Fail({failure::PathNotFound, "the private directory is longer than " +
                                              std::to_string(MaxPathChars) + " characters"});
  }
  settings::PrivDir_a = params[1];
  settings::Monitor_a = format::Cut255(params[2]);
  settings::SortOrder_a = params[3];
  if (settings::PrivDir_a == "NONE") settings::PrivDir_a.clear();
  endrun::SetErrorDir(settings::PrivDir_a);

  if (settings::CallType_a == "V") {
    print::BrowsePrint(true);
  } else if (settings::CallType_a == "D") {
    DeleteFile(settings::PrivDir_a + TextFile_a);
    DeleteFile(settings::PrivDir_a + PrintFile_a);
  } else if (settings::CallType_a == "C") {
    WithEngine(params[3], [&] { driver::Calendar(params[4]); });
  } else if (settings::CallType_a == "P") {
    WithEngine(params[3], [] { print::PrintFile(false); });
  } else {
    WithEngine(params[3], [] {});
  }
  browse::ShowCursor();
}

}  // namespace entry
