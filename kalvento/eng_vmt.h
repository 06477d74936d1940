// Engine control, the one check of engine results and the field readers by
// name, for the program's modules that use the table layer.
//
// Fatal failures (base/failure.h) are thrown as failure::Failure and caught
// once at the top, which then calls endrun::ExitRoutine. Nothing below the
// top catches them.
#pragma once

#include <cstdint>
#include <string>

#include "base/failure.h"
#include "paradox/px.h"
#include "units/daterec.h"

namespace eng_vmt {

// The message of the last engine failure; empty after a call that succeeded.
extern std::string PxErrMsg_a;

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

}  // namespace eng_vmt
