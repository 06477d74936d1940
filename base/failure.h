// The failure vocabulary of the whole program: the run-time failure codes,
// the failure that ends a run, the checks that raise it, the codes of failed
// system calls, and the result of a call that can fail without ending the
// run.
//
// A fatal failure is thrown as failure::Failure and caught once at the top
// of the program, which then runs the end-of-run handler. A failure that the
// caller decides about is returned as a Status: its code and a message that
// names what failed, where and why.
#pragma once

#include <string>

namespace failure {

// A failure that ends the run. `code` is the run-time failure code
// (0 for an engine failure, whose message the engine module keeps).
struct Failure {
  int code;
  std::string message;  // what failed, for standard error; may be empty
};

// The outcome of a call that can fail and is not fatal: code 0 on success,
// else the run-time failure code, and a message for the person (what
// failed, where, why; empty when there is nothing to add to the code).
struct Status {
  int code = 0;
  std::string message;
};

// Run-time failure codes of failed file calls (no message of their own).
constexpr int FileNotFound = 2;
constexpr int PathNotFound = 3;
constexpr int TooManyOpenFiles = 4;
constexpr int AccessDenied = 5;
constexpr int DiskReadError = 100;

// Run-time failure codes with a message of their own.
constexpr int DiskFull = 101;
constexpr int InvalidNumeric = 106;
constexpr int WriteProtected = 150;
constexpr int DriveNotReady = 152;
constexpr int SeekError = 156;
constexpr int UnknownMedia = 157;
constexpr int SectorNotFound = 158;
// Out of paper carries the message of 158, "Sector not found": intended, callers expect that text.
constexpr int OutOfPaper = 159;
constexpr int PrinterNotReady = 160;
constexpr int DeviceReadFault = 161;
constexpr int HardwareFailure = 162;
constexpr int DivisionByZero = 200;
constexpr int RangeCheck = 201;
constexpr int StackOverflow = 202;
constexpr int HeapOverflow = 203;
constexpr int InvalidPointer = 204;
constexpr int FloatOverflow = 205;
constexpr int FloatUnderflow = 206;
constexpr int InvalidFloat = 207;

// The message of a run-time failure code; empty when it has none.
std::string RuntimeErrorText(int code);

// Ends the run with run-time failure `code`.
[[noreturn]] void Fail(int code);
// Ends the run with the failure of `status`, its message kept for the
// report; status.code must not be 0.
[[noreturn]] void Fail(const Status& status);
// A range check (201) unless `ok`.
void Require(bool ok);
// A range check (201) unless lo <= value <= hi.
void RequireIn(long long value, long long lo, long long hi);
// A value used as a divisor: 0 is a division by zero (200), below 0 a range
// check (201).
void RequireDivisor(long long value);

// What a failed system call was doing, for its failure code.
enum class Io {
  Open,    // opening or deleting an existing file by name
  Create,  // creating (or truncating) a file by name
  Read,    // reading an open file
  Write,   // writing (or closing) an open file
};
// The run-time failure code of errno value `err` from a failed `call`, on a
// disk file or on a character `device` such as a printer port.
int IoCode(int err, Io call, bool device = false);
// The system's reason for errno value `err` from a failed `call` on the
// file `path` (when known), for a message ("permission denied"); a create
// that finds no directory is "no such directory", and one whose directory
// exists but takes no new files (as /proc) says that of the directory;
// ESPIPE, which the calls that need a regular file give for any other
// kind, is "not a regular file".
std::string Reason(int err, Io call, const std::string& path = "");
// The failure of `call` on the file `path` (when known) with errno `err`:
// its code, and `what` (such as "cannot create /x/y") followed by the
// reason.
Status IoFailure(int err, Io call, const std::string& what, const std::string& path = "");
// Ends the run with IoCode(err, call, device).
[[noreturn]] void FailIo(int err, Io call, bool device = false);

}  // namespace failure
