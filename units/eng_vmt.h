// Engine control, the one check of engine results, field readers by name,
// date comparisons and the end-of-run report.
//
// Fatal failures (base/failure.h) are thrown as failure::Failure and caught
// once at the top, which then calls ExitRoutine. Nothing below the top
// catches them.
#pragma once

#include <cstdint>
#include <string>

#include "base/failure.h"
#include "paradox/px.h"
#include "units/daterec.h"

namespace eng_vmt {

// The message of the last engine failure; empty after a call that succeeded.
extern std::string PxErrMsg_a;

// Names the directory (with its trailing separator, or empty for the current
// one) that receives the error file; the entry point sets it from the
// command line.
void SetErrorDir(const std::string& dir);

// Ends the run with code 128 + n when signal n asked it to end (see
// interrupt.h); the run's poll points call it.
void FailOnSignal();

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

// Writes "kalvento: " and the cause of a failure on standard error, once
// the screen is restored so that the line stays readable; nothing for an
// empty cause.
void ReportCause(const std::string& cause);
// End-of-run handler: after a failure or a signal, writes out the appended
// records and the buffered output; writes the error file when the run ends
// with a reportable failure (whole or not at all) and ends the process with
// the proper exit status; a signal ends it as that signal's default would.
// `end` is how the run ended (code 0: it did not fail); its message, when
// there is one, goes to standard error once the screen is restored.
[[noreturn]] void ExitRoutine(const failure::Status& end);

}  // namespace eng_vmt
