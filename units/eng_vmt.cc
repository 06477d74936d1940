#include "units/eng_vmt.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "kalvento/outfile.h"
#include "kalvento/settings.h"
#include "units/terminal.h"

namespace eng_vmt {

int ExitCode = 0;

namespace {

// The run-time failures that have a message of their own.
const std::map<int, const char*>& RuntimeMessages() {
  static const std::map<int, const char*> m = {
      {101, "Disk full"},
      {106, "Invalid numeric format"},
      {150, "Disk is write-protected"},
      {152, "Drive not ready"},
      {156, "Disk seek error"},
      {157, "Unknown media type"},
      {158, "Sector not found"},
      {159, "Sector not found"},
      {160, "Printer not ready"},
      {161, "Device read fault"},
      {162, "Hardware failure"},
      {200, "Division by zero"},
      {201, "Range check"},
      {202, "Stack space overflow"},
      {203, "Heap overflow"},
      {204, "Invalid pointer operation"},
      {205, "Floating point overflow - data too large"},
      {206, "Floating point underflow - data too small"},
      {207, "Invalid floating point operation"},
  };
  return m;
}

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

void Fail(int code) { throw Failure{code}; }

int RuntimeCode(int err, bool device) {
  // A device such as the printer port that fails a write is not ready,
  // unless it is missing or reports a device I/O error.
  if (device) return err == ENXIO || err == ENODEV ? 152 : err == EIO ? 162 : 160;
  switch (err) {
    case ENOENT: return 2;
    case ENOTDIR: return 3;
    case EMFILE:
    case ENFILE: return 4;
    case EACCES:
    case EPERM:
    case EISDIR: return 5;
    case ENOMEM: return 203;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return 101;
    case EROFS: return 150;
    case ENXIO:
    case ENODEV: return 152;
    case ESPIPE: return 156;
    default: return 101;
  }
}

int CreateCode(int err) { return err == ENOENT ? 3 : RuntimeCode(err, false); }

[[noreturn]] void FailErrno(int err, bool device) { Fail(RuntimeCode(err, device)); }

std::string RuntimeErrorText(int code) {
  auto it = RuntimeMessages().find(code);
  return it == RuntimeMessages().end() ? "" : it->second;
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
    settings::PxErrMsg_a.clear();
    return;
  }
  settings::PxErrMsg_a = EngineErrorText(code);
  throw Failure{0};
}

std::string EngineErrorText(int code) {
  if (code >= INT16_MIN && code <= INT16_MAX) {
    std::string text = paradox::PXErrMsg(static_cast<paradox::PXCode>(code));
    if (!text.empty()) return text;
  }
  if (code >= 200 && code <= 250) return "Engine Internal error no: " + std::to_string(code);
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

// Writes the one-line error file; a failure to do so is itself a run-time
// failure without a message, reported on the console.
int WriteErrorFile(const std::string& line) {
  std::string path = settings::PrivDir_a + ErrorFile_a;
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return CreateCode(errno);
  std::string text = line + "\r\n";
  bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
  int err = errno;
  ok = (std::fclose(f) == 0) && ok;
  if (!ok) return RuntimeCode(err ? err : EIO, false);
  return 0;
}

[[noreturn]] void ConsoleReportAndExit(int code) {
  terminal::WriteConsoleLine("Runtime error " + std::to_string(code));
  std::exit(code);
}

}  // namespace

void ExitRoutine() {
  int code = ExitCode;
  std::string message = RuntimeErrorText(code);
  if (message.empty()) message = settings::PxErrMsg_a;
  if (message.empty()) {
    if (code == 0) std::exit(0);
    ConsoleReportAndExit(code);
  }
  std::string line = code != 0 ? std::to_string(code) + " " + message : message;
  int failed = WriteErrorFile(line);
  if (failed != 0) ConsoleReportAndExit(failed);
  ExitCode = 0;
  std::exit(0);
}

}  // namespace eng_vmt
