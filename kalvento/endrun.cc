#include "kalvento/endrun.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "base/failure.h"
#include "base/target.h"
#include "kalvento/eng_vmt.h"
#include "paradox/px.h"
#include "units/console.h"
#include "units/interrupt.h"
#include "units/limits.h"

namespace endrun {

namespace {

// Where the error file goes.
std::string ErrorDir_a;

// The warnings of the run, in the order they came.
std::vector<std::string> Warnings;

// Removes an earlier run's error file at `path`, which would be taken for
// this run's report; a device or FIFO is never removed.
void RemoveOldReport(const std::string& path) {
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode)) ::unlink(path.c_str());
}

// Writes the one-line error file by the rule of base/target.h: a file
// whole or not at all, a device in place. Returns code 0, or the failure of
// the call that failed and its cause; then no error file remains.
failure::Status WriteErrorFile(const std::string& line) {
  std::string path = ErrorDir_a + ErrorFile_a;
  target::Sink f;
  failure::Status written = target::Open(path, f, {.port = true, .stop = nullptr, .ext = ""});
  if (written.code == 0) {
    if (int err = target::Write(f, line + "\r\n")) written = target::WriteFailure(f, err);
    if (written.code == 0) written = target::Commit(f);
    else target::Abandon(f);
  }
  if (written.code != 0) RemoveOldReport(path);
  return written;
}

// Writes out the appended records the run has buffered, where the disk
// allows. Failures here leave the failure that ends the run as it is.
void SaveBuffered() { (void)paradox::PXSave(); }

[[noreturn]] void ConsoleReportAndExit(int code) {
  interrupt::RestoreScreen();
  console::WriteLine("Runtime error " + std::to_string(code));
  std::exit(code);
}

}  // namespace

void SetErrorDir(const std::string& dir) { ErrorDir_a = dir; }

void Warn(const std::string& warning) { Warnings.push_back(warning); }

void ReportCause(const std::string& cause) {
  if (cause.empty()) return;
  interrupt::RestoreScreen();  // a line under the full screen would be lost with it
  std::fprintf(stderr, "kalvento: %s\n", cause.c_str());
}

void ExitRoutine(const failure::Status& end) {
  const std::string& engineMessage = eng_vmt::PxErrMsg_a;
  int code = end.code;
  int sig = interrupt::Pending();  // a signal that comes later does not cut the report short
  if (code != 0 || !engineMessage.empty() || sig != 0) SaveBuffered();
  if (sig != 0) {
    interrupt::RestoreScreen();
    interrupt::Die(sig);
  }
  for (const std::string& warning : Warnings) ReportCause(warning);
  ReportCause(code == 0 && !engineMessage.empty() ? eng_vmt::EngineCause(end.message)
                                                  : end.message);
  std::string message = failure::RuntimeErrorText(code);
  if (message.empty()) message = engineMessage;
  if (message.empty()) {
    if (code == 0) std::exit(0);
    ConsoleReportAndExit(code);
  }
  std::string line = code != 0 ? std::to_string(code) + " " + message : message;
  failure::Status failed = WriteErrorFile(line);
  if (failed.code != 0) {
    ReportCause(failed.message);
    ConsoleReportAndExit(failed.code);
  }
  std::exit(0);
}

}  // namespace endrun
