#include "units/eng_vmt.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "kalvento/outfile.h"
#include "kalvento/settings.h"
#include "units/interrupt.h"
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
  // A device such as the printer port that fails a write is not ready.
  if (device) return err == ENXIO || err == ENODEV ? 152 : 160;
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

void (*FlushOutput)() = nullptr;

// Writes all of `text` to `fd`; 0, or the errno of the write that failed.
int WriteAll(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return n < 0 ? errno : ENOSPC;
    done += static_cast<size_t>(n);
  }
  return 0;
}

// Writes the one-line error file whole or not at all: under a temporary
// name in the same directory, forced to the disk, then renamed into place.
// Returns 0, or the failure code of the call that failed; then no error
// file remains (an earlier one would be taken for this run's report).
int WriteErrorFile(const std::string& line) {
  std::string path = settings::PrivDir_a + ErrorFile_a;
  std::string temp = path + "." + std::to_string(getpid()) + ".tmp";
  int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EEXIST && ::unlink(temp.c_str()) == 0)
    fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (fd < 0) {
    int code = CreateCode(errno);
    ::unlink(path.c_str());
    return code;
  }
  int err = WriteAll(fd, line + "\r\n");
  if (err == 0 && ::fsync(fd) != 0) err = errno;
  if (::close(fd) != 0 && err == 0 && errno != EINTR) err = errno;
  if (err == 0 && ::rename(temp.c_str(), path.c_str()) != 0) err = errno;
  if (err == 0) return 0;
  ::unlink(temp.c_str());
  ::unlink(path.c_str());
  return RuntimeCode(err, false);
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
  terminal::WriteConsoleLine("Runtime error " + std::to_string(code));
  std::exit(code);
}

}  // namespace

void AtFailure(void (*flush)()) { FlushOutput = flush; }

void ExitRoutine() {
  int code = ExitCode;
  if (code != 0 || !settings::PxErrMsg_a.empty() || interrupt::Pending()) SaveBuffered();
  if (int sig = interrupt::Pending()) {
    terminal::Stop();
    interrupt::Die(sig);
  }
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
