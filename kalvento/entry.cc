#include "kalvento/entry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/failure.h"
#include "kalvento/driver.h"
#include "kalvento/print.h"
#include "screen/browse.h"
#include "screen/terminal.h"
#include "units/eng_vmt.h"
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
    failure::FailIo(errno, failure::Io::Open);
  }
}

void Run(const std::vector<std::string>& params) {
  eng_vmt::PxErrMsg_a.clear();
  if (params.size() != 5) {
    terminal::WriteConsoleLine("Kalvento runs from within Paradox");
    return;
  }
  Command command;
  command.CallType_a = params[0].substr(0, 1);
  // A longer prefix cut to its first 255 characters would name another
  // directory (an ancestor of the one given): refused before any file.
  if (params[1].size() > MaxPathChars) failure::Fail(failure::PathNotFound);
  command.PrivDir_a = params[1];
  command.Monitor_a = format::Cut255(params[2]);
  command.SortOrder_a = params[3];
  if (command.PrivDir_a == "NONE") command.PrivDir_a.clear();
  eng_vmt::SetErrorDir(command.PrivDir_a);

  if (command.CallType_a == "V") {
    print::BrowsePrint(command, true);
  } else if (command.CallType_a == "D") {
    DeleteFile(command.PrivDir_a + TextFile_a);
    DeleteFile(command.PrivDir_a + PrintFile_a);
  } else if (command.CallType_a == "C") {
    WithEngine(params[3], [&] { driver::Calendar(command, params[4]); });
  } else if (command.CallType_a == "P") {
    WithEngine(params[3], [&] { print::PrintFile(command, false); });
  } else {
    WithEngine(params[3], [] {});
  }
  browse::ShowCursor();
}

}  // namespace entry
