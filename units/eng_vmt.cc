#include "units/eng_vmt.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "base/failure.h"
#include "units/console.h"
#include "units/interrupt.h"
#include "units/limits.h"
#include "units/wholefile.h"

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

// Writes the one-line error file whole or not at all. Returns 0, or the
// failure code of the call that failed; then no error file remains (an
// earlier one would be taken for this run's report).
int WriteErrorFile(const std::string& line) {
  std::string path = ErrorDir_a + ErrorFile_a;
  wholefile::File f;
  failure::Status written = wholefile::Create(path, f);
  if (written.code == 0) {
    wholefile::Append(f, line + "\r\n");
    written = wholefile::Commit(f);
  }
  if (written.code == 0) return 0;
  ::unlink(path.c_str());
  return written.code;
}

// Writes out the appended records the run has buffered, where the disk
// allows (the calendar run has written out its own files on its way out).
// Failures here leave the failure that ends the run as it is.
void SaveBuffered() { (void)paradox::PXSave(); }

[[noreturn]] void ConsoleReportAndExit(int code) {
  interrupt::RestoreScreen();
  console::WriteLine("Runtime error " + std::to_string(code));
  std::exit(code);
}

}  // namespace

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
  int failed = WriteErrorFile(line);
  if (failed != 0) ConsoleReportAndExit(failed);
  std::exit(0);
}

}  // namespace eng_vmt
