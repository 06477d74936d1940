#include "base/failure.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <map>

namespace failure {

namespace {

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

}  // namespace

std::string RuntimeErrorText(int code) {
  auto it = RuntimeMessages().find(code);
  return it == RuntimeMessages().end() ? "" : it->second;
}

void Fail(int code) { throw Failure{code, ""}; }

void Fail(const Status& status) { throw Failure{status.code, status.message}; }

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

std::string Reason(int err, Io call, const std::string& path) {
  if (err == ENOENT && call == Io::Create) {
    // The directory is there, but its file system makes no files in it.
    size_t slash = path.rfind('/');
    std::string dir = slash == std::string::npos ? "." : path.substr(0, slash == 0 ? 1 : slash);
    struct stat st;
    if (!path.empty() && ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
      return dir + " does not take new files";
    return "no such directory";
  }
  if (err == ESPIPE) return "not a regular file";  // the calls that want one say so with it
  std::string text = std::strerror(err);
  if (!text.empty() && text[0] >= 'A' && text[0] <= 'Z') text[0] = static_cast<char>(text[0] - 'A' + 'a');
  return text;
}

Status IoFailure(int err, Io call, const std::string& what, const std::string& path) {
  return {IoCode(err, call), what + ": " + Reason(err, call, path)};
}

void FailIo(int err, Io call, bool device) { Fail(IoCode(err, call, device)); }

}  // namespace failure
