// The end of a run: the cause of a failure on standard error, the error
// file for the caller and the exit status.
#pragma once

#include <string>

#include "base/failure.h"

namespace endrun {

// Names the directory (with its trailing separator, or empty for the current
// one) that receives the error file; the entry point sets it from the
// command line.
void SetErrorDir(const std::string& dir);
// Writes "kalvento: " and the cause of a failure on standard error, once
// the screen is restored so that the line stays readable; nothing for an
// empty cause.
void ReportCause(const std::string& cause);
// Keeps `warning`, which ExitRoutine writes as "kalvento: " and the
// warning on standard error, before any cause, once the screen is
// restored; the run goes on.
void Warn(const std::string& warning);
// End-of-run handler: after a failure or a signal, writes out the appended
// records (a calendar run has put its files' lines in place on its way
// out, driver.h); writes the error file when the run ends
// with a reportable failure (whole or not at all) and ends the process with
// the proper exit status; a signal ends it as that signal's default would.
// `end` is how the run ended (code 0: it did not fail, or the engine
// failed, eng_vmt::PxErrMsg_a then holding the engine's message and
// `end.message` where it happened); its cause goes to standard error once
// the screen is restored.
[[noreturn]] void ExitRoutine(const failure::Status& end);

}  // namespace endrun
