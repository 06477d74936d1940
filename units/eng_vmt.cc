#include "units/eng_vmt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/failure.h"
#include "base/target.h"
#include "units/console.h"
#include "units/interrupt.h"
#include "units/limits.h"

namespace eng_vmt {

std::string PxErrMsg_a;

namespace {

// Where the error file goes.
std::string ErrorDir_a;

paradox::FieldHandle FieldByName(const std::string& field, paradox::TableHandle table) {
  paradox::FieldHandle handle = 0;
  PX(paradox::PXFldHandle(table, field, handle));
  return handle;
}

int Compare(const DateRec& a, const DateRec& b) {
  if (a.year != b.year) return a.year < b.year ? -1 : 1;
  if (a.month != b.month) return a.month < b.month ? -1 : 1;
  if (a.day != b.day) return a.day < b.day ? -1 : 1;
  return 0;
}

}  // namespace

void SetErrorDir(const std::string& dir) { ErrorDir_a = dir; }

void FailOnSignal() {
  if (int sig = interrupt::Pending()) failure::Fail(128 + sig);
}

void InitEngine(const std::string& sortOrder) {
  static const std::map<std::string, char> orders = {
      {"ascii", paradox::SortOrderAscii},
      {"intl", paradox::SortOrderIntl},
      {"nordan", paradox::SortOrderNorDan},
      {"swedfin", paradox::SortOrderSwedFin}};
  auto it = orders.find(sortOrder);
  if (it != orders.end()) {
    PX(paradox::PXSetDefaults(paradox::PXDEFAULT, 10, 15, paradox::PXDEFAULT,
                              paradox::PXDEFAULT, it->second));
  }
  PX(paradox::PXInit());
}

void PX(paradox::PXCode code) {
  if (code == 0) {
    PxErrMsg_a.clear();
    return;
  }
  PxErrMsg_a = EngineErrorText(code);
  throw failure::Failure{0, ""};
}

std::string EngineErrorText(int code) {
  if (code >= INT16_MIN && code <= INT16_MAX) {
    std::string text = paradox::PXErrMsg(static_cast<paradox::PXCode>(code));
    if (!text.empty()) return text;
  }
  if (code >= paradox::PXERR_INTERNALFIRST && code <= paradox::PXERR_INTERNALLAST) {
    return "Engine Internal error no: " + std::to_string(code);
  }
  return "Undefined Engine errorcode";
}

std::string GetAlpha(const std::string& field, paradox::TableHandle table,
                     paradox::RecordHandle record) {
  std::string value;
  PX(paradox::PXGetAlpha(record, FieldByName(field, table), value));
  return value;
}

int16_t GetShort(const std::string& field, paradox::TableHandle table,
                 paradox::RecordHandle record) {
  int16_t value = 0;
  PX(paradox::PXGetShort(record, FieldByName(field, table), value));
  return value;
}

void GetDate(const std::string& field, paradox::FieldHandle position,
             paradox::TableHandle table, paradox::RecordHandle record, DateRec& date) {
  paradox::FieldHandle handle = field.empty() ? position : FieldByName(field, table);
  paradox::TDate value = 0;
  PX(paradox::PXGetDate(record, handle, value));
  if (paradox::IsBlankDate(value)) {
    date.day = 0;
    return;
  }
  PX(paradox::PXDateDecode(value, date.month, date.day, date.year));
}

bool DateEqualAfter(const DateRec& a, const DateRec& b) { return Compare(a, b) <= 0; }
bool DateAfter(const DateRec& a, const DateRec& b) { return Compare(a, b) < 0; }
bool DateEqual(const DateRec& a, const DateRec& b) { return Compare(a, b) == 0; }

namespace {

void (*FlushOutput)() = nullptr;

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

// Writes out what the run has buffered, where the disk allows: the
// appended records first, so that an overflow marker already in the
// calendar file has its record, then the output files. Failures here
// leave the failure that ends the run as it is.
void SaveBuffered() {
  (void)paradox::PXSave();
  if (FlushOutput) FlushOutput();
}

[[noreturn]] void ConsoleReportAndExit(int code) {
  interrupt::RestoreScreen();
  console::WriteLine("Runtime error " + std::to_string(code));
  std::exit(code);
}

}  // namespace

void AtFailure(void (*flush)()) { FlushOutput = flush; }

void ReportCause(const std::string& cause) {
  if (cause.empty()) return;
  interrupt::RestoreScreen();  // a line under the full screen would be lost with it
  std::fprintf(stderr, "kalvento: %s\n", cause.c_str());
}

void ExitRoutine(const failure::Status& end) {
  int code = end.code;
  int sig = interrupt::Pending();  // a signal that comes later does not cut the report short
  if (code != 0 || !PxErrMsg_a.empty() || sig != 0) SaveBuffered();
  if (sig != 0) {
    interrupt::RestoreScreen();
    interrupt::Die(sig);
  }
  ReportCause(end.message);
  std::string message = failure::RuntimeErrorText(code);
  if (message.empty()) message = PxErrMsg_a;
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

}  // namespace eng_vmt
