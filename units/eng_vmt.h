// Engine control, the one check of engine results, field readers by name,
// date comparisons and the end-of-run report.
//
// Fatal failures are thrown as eng_vmt::Failure and caught once at the top,
// which then calls ExitRoutine. Nothing below the top catches them.
#pragma once

#include <cstdint>
#include <string>

#include "paradox/px.h"
#include "units/daterec.h"

namespace eng_vmt {

// A failure that ends the run. `code` is the run-time failure code
// (0 for an engine failure, whose message is in PxErrMsg_a).
struct Failure {
  int code;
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

// The process's current failure code, read by ExitRoutine.
extern int ExitCode;
// The message of the last engine failure; empty after a call that succeeded.
extern std::string PxErrMsg_a;

// Names the directory (with its trailing separator, or empty for the current
// one) that receives the error file; the entry point sets it from the
// command line.
void SetErrorDir(const std::string& dir);

// Ends the run with run-time failure `code`.
[[noreturn]] void Fail(int code);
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
// Ends the run with IoCode(err, call, device).
[[noreturn]] void FailIo(int err, Io call, bool device = false);
// Ends the run with code 128 + n when signal n asked it to end (see
// interrupt.h); the run's poll points call it.
void FailOnSignal();
// The message of a run-time failure code; empty when it has none.
std::string RuntimeErrorText(int code);

// Starts the engine with sort order `sortOrder` ("ascii", "intl", "nordan",
// "swedfin"; anything else keeps the defaults).
void InitEngine(const std::string& sortOrder);
// Returns when code is 0; otherwise records its message and ends the run.
void PX(paradox::PXCode code);
// The engine message for a result code.
std::string EngineErrorText(int code);
// Field readers of the record in `record`, by field name.
std::string GetAlpha(const std::string& field, paradox::TableHandle table,
                     paradox::RecordHandle record);
int16_t GetShort(const std::string& field, paradox::TableHandle table,
                 paradox::RecordHandle record);
// Reads a date by name, or by position when the name is empty. A blank date
// sets day 0 and leaves month and year as they were.
void GetDate(const std::string& field, paradox::FieldHandle position,
             paradox::TableHandle table, paradox::RecordHandle record, DateRec& date);

// A is on or before B.
bool DateEqualAfter(const DateRec& a, const DateRec& b);
// A is strictly before B (B is after A): intended, the name reads from B's side.
bool DateAfter(const DateRec& a, const DateRec& b);
// Same month, day and year.
bool DateEqual(const DateRec& a, const DateRec& b);

// Registers `flush`, which ExitRoutine calls when the run ends through a
// failure or a signal: it writes out the output lines the run has
// buffered, ignoring failures.
void AtFailure(void (*flush)());
// End-of-run handler: after a failure or a signal, writes out the appended
// records and the buffered output; writes the error file when the run ends
// with a reportable failure (whole or not at all) and ends the process with
// the proper exit status; a signal ends it as that signal's default would.
[[noreturn]] void ExitRoutine();

}  // namespace eng_vmt
