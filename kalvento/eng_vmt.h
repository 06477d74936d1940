// Engine control, the one check of engine results and the field readers by
// name, for the program's modules that use the table layer.
//
// Fatal failures (base/failure.h) are thrown as failure::Failure and caught
// once at the top, which then calls endrun::ExitRoutine. Nothing below the
// top catches them.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

#include "base/failure.h"
#include "paradox/px.h"
#include "units/daterec.h"

namespace eng_vmt {

// The message of the last engine failure of the calling thread; empty
// after a call that succeeded. A thread that hands its failure to the main
// thread hands this message with it.
extern thread_local std::string PxErrMsg_a;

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

// Where an engine failure happened, for its cause on standard error:
// places joined from the outside in, such as `table xxinput3 (data table 1;
// "Input" is "xxinput")`, `record 5` and `field 1 "Date"`.
//
// `outer` and `inner` joined by ", "; either may be empty.
std::string JoinPlaces(const std::string& outer, const std::string& inner);
// A field by name: `field "Date"`.
std::string FieldPlace(const std::string& name);
// A field by position, with its name when the table has the field:
// `field 2 "Text"`.
std::string FieldPlace(paradox::TableHandle table, paradox::FieldHandle field);
// A record by its number from 1: `record 5`; empty for 0.
std::string RecordPlace(long number);
// The cause of the engine failure that ends the run, told at `place`:
// the place, a colon and the engine's message; the message alone without
// a place.
std::string EngineCause(const std::string& place);

// A failure met on one thread for another to raise: the exception, and
// the engine's message of the thread it was met on.
struct Carried {
  std::exception_ptr failure;
  std::string engineMessage;
};
// The failure being handled (call it in a catch block) as Carried.
Carried Carry();
// Raises the failure of `carried` (set) on this thread, its engine message
// made this thread's.
[[noreturn]] void Raise(const Carried& carried);

// Runs `body` and returns what it returns; an engine failure in it gets
// the place that `where()` names in front of those that calls within
// `body` named. `where` runs only when the engine fails.
template <typename Where, typename Body>
decltype(auto) Within(Where where, Body body) {
  try {
    return body();
  } catch (failure::Failure& f) {
    if (f.code == 0) f.message = JoinPlaces(where(), f.message);
    throw;
  }
}

}  // namespace eng_vmt
