// Engine control, the one check of engine results, field readers by name,
// date comparisons and the end-of-run report.
//
// Fatal failures are thrown as eng_vmt::Failure and caught once at the top,
// which then calls ExitRoutine. Nothing below the top catches them.
#pragma once

#include <cstdint>
#include <string>

#include "kalvento/dates.h"
#include "paradox/px.h"

namespace eng_vmt {

// A failure that ends the run. `code` is the run-time failure code
// (0 for an engine failure, whose message is in PxErrMsg_a).
struct Failure {
  int code;
};

// Run-time failure codes with a message of their own.
constexpr int DiskFull = 101;
constexpr int InvalidNumeric = 106;
constexpr int WriteProtected = 150;
constexpr int DriveNotReady = 152;
constexpr int PrinterNotReady = 160;
constexpr int HardwareFailure = 162;
constexpr int DivisionByZero = 200;
constexpr int RangeCheck = 201;
constexpr int HeapOverflow = 203;

// The process's current failure code, read by ExitRoutine.
extern int ExitCode;

// Ends the run with run-time failure `code`.
[[noreturn]] void Fail(int code);
// Ends the run with the failure code of a failed system call on `path`
// (errno value `err`); `device` tells a device (printer port) from a file.
[[noreturn]] void FailErrno(int err, bool device);
// The run-time failure code for errno value `err` of a failed call on a
// file, or of a failed write to a `device`.
int RuntimeCode(int err, bool device);
// The same for a file that could not be created: a missing directory is
// "path not found" (3), as on DOS.
int CreateCode(int err);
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
// A is strictly before B.
bool DateAfter(const DateRec& a, const DateRec& b);
// Same month, day and year.
bool DateEqual(const DateRec& a, const DateRec& b);

// End-of-run handler: writes the error file when the run ends with a
// reportable failure and ends the process with the proper exit status.
[[noreturn]] void ExitRoutine();

}  // namespace eng_vmt
