#include "units/eng_vmt.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>

#include "units/interrupt.h"
#include "units/limits.h"
#include "units/terminal.h"
#include "units/wholefile.h"

namespace eng_vmt {

int ExitCode = 0;
std::string PxErrMsg_a;

namespace {

// Where the error file goes.
std::string ErrorDir_a;

// The run-time failures that have a message of their own.
const std::map<int, const char*>& RuntimeMessages() {
  static const std::map<int, const char*> m = {
      {DiskFull, "Disk full"},
      {InvalidNumeric, "Invalid numeric format"},
      {WriteProtected, "Disk is write-protected"},
      {DriveNotReady, "Drive not ready"},
      {SeekError, "Disk seek error"},
      {UnknownMedia, "Unknown media type"},
      {SectorNotFound, "Sector not found"},
      {OutOfPaper, "Sector not found"},  // intended (see OutOfPaper)
      {PrinterNotReady, "Printer not ready"},
      {DeviceReadFault, "Device read fault"},
      {HardwareFailure, "Hardware failure"},
      {DivisionByZero, "Division by zero"},
      {RangeCheck, "Range check"},
      {StackOverflow, "Stack space overflow"},
      {HeapOverflow, "Heap overflow"},
      {InvalidPointer, "Invalid pointer operation"},
      {FloatOverflow, "Floating point overflow - data too large"},
      {FloatUnderflow, "Floating point underflow - data too small"},
      {InvalidFloat, "Invalid floating point operation"},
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

void SetErrorDir(const std::string& dir) { ErrorDir_a = dir; }

void Fail(int code) { throw Failure{code}; }

void Require(bool ok) {
  if (!ok) Fail(RangeCheck);
}

void RequireIn(long long value, long long lo, long long hi) { Require(value >= lo && value <= hi); }

void RequireDivisor(long long value) {
  if (value == 0) Fail(DivisionByZero);
  Require(value > 0);
}

namespace {

// The failure codes of one platform error: for opening, creating, reading
// and writing a disk file, and for any call on a character device.
struct IoRow {
  int err;
  int open, create, read, write, device;
};

// The one table from platform errors to failure codes. Opening and
// creating give the DOS code of their kind (a create that finds no
// directory is "path not found"); a failed read is the disk read error, a
// failed write "Disk full"; devices that are absent are not ready, other
// device failures are write faults, I/O errors hardware failures.
const IoRow IoRows[] = {
    {ENOENT, FileNotFound, PathNotFound, DiskReadError, DiskFull, PrinterNotReady},
    {ENOTDIR, PathNotFound, PathNotFound, DiskReadError, DiskFull, PrinterNotReady},
    {ELOOP, PathNotFound, PathNotFound, DiskReadError, DiskFull, PrinterNotReady},
    {ENAMETOOLONG, PathNotFound, PathNotFound, DiskReadError, DiskFull, PrinterNotReady},
    {EMFILE, TooManyOpenFiles, TooManyOpenFiles, DiskReadError, DiskFull, PrinterNotReady},
    {ENFILE, TooManyOpenFiles, TooManyOpenFiles, DiskReadError, DiskFull, PrinterNotReady},
    {EACCES, AccessDenied, AccessDenied, DiskReadError, DiskFull, PrinterNotReady},
    {EPERM, AccessDenied, AccessDenied, DiskReadError, DiskFull, PrinterNotReady},
    {EISDIR, AccessDenied, AccessDenied, DiskReadError, DiskFull, PrinterNotReady},
    {ETXTBSY, AccessDenied, AccessDenied, DiskReadError, DiskFull, PrinterNotReady},
    {EROFS, WriteProtected, WriteProtected, DiskReadError, WriteProtected, WriteProtected},
    {ENOSPC, DiskFull, DiskFull, DiskReadError, DiskFull, PrinterNotReady},
    {EDQUOT, DiskFull, DiskFull, DiskReadError, DiskFull, PrinterNotReady},
    {EFBIG, DiskFull, DiskFull, DiskReadError, DiskFull, PrinterNotReady},
    {ENXIO, DriveNotReady, DriveNotReady, DriveNotReady, DriveNotReady, DriveNotReady},
    {ENODEV, DriveNotReady, DriveNotReady, DriveNotReady, DriveNotReady, DriveNotReady},
    {EIO, HardwareFailure, HardwareFailure, DiskReadError, DiskFull, HardwareFailure},
    {ENOMEM, HeapOverflow, HeapOverflow, HeapOverflow, HeapOverflow, HeapOverflow},
};

// Any other error: access denied for a name, the read or write failure
// for an open file, a write fault for a device.
const IoRow OtherError = {0, AccessDenied, AccessDenied, DiskReadError, DiskFull,
                          PrinterNotReady};

}  // namespace

int IoCode(int err, Io call, bool device) {
  const IoRow* row = &OtherError;
  for (const IoRow& r : IoRows) {
    if (r.err != err) continue;
    row = &r;
    break;
  }
  if (device) return row->device;
  switch (call) {
    case Io::Open: return row->open;
    case Io::Create: return row->create;
    case Io::Read: return row->read;
    case Io::Write: return row->write;
  }
  return row->write;
}

[[noreturn]] void FailIo(int err, Io call, bool device) { Fail(IoCode(err, call, device)); }

void FailOnSignal() {
  if (int sig = interrupt::Pending()) Fail(128 + sig);
}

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
    PxErrMsg_a.clear();
    return;
  }
  PxErrMsg_a = EngineErrorText(code);
  throw Failure{0};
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

// Writes the one-line error file whole or not at all. Returns 0, or the
// failure code of the call that failed; then no error file remains (an
// earlier one would be taken for this run's report).
int WriteErrorFile(const std::string& line) {
  std::string path = ErrorDir_a + ErrorFile_a;
  wholefile::File f;
  Io call = Io::Create;
  int err = wholefile::Create(path, f);
  if (err == 0) {
    wholefile::Append(f, line + "\r\n");
    err = wholefile::Commit(f, call);
  }
  if (err == 0) return 0;
  ::unlink(path.c_str());
  return IoCode(err, call);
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
  int sig = interrupt::Pending();  // a signal that comes later does not cut the report short
  if (code != 0 || !PxErrMsg_a.empty() || sig != 0) SaveBuffered();
  if (sig != 0) {
    terminal::Stop();
    interrupt::Die(sig);
  }
  std::string message = RuntimeErrorText(code);
  if (message.empty()) message = PxErrMsg_a;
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
