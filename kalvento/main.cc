// Kalvento: a calendar generator started by a Paradox application with
// five parameters: call type, private directory, monitor type, sort order
// and run argument.
#include <csignal>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "kalvento/entry.h"
#include "kalvento/runfiles.h"
#include "units/eng_vmt.h"
#include "units/interrupt.h"

int main(int argc, char** argv) {
  // A port whose reader has gone fails its write instead of ending the run.
  std::signal(SIGPIPE, SIG_IGN);
  interrupt::Install();
  eng_vmt::AtFailure(runfiles::FlushRunFiles);
  try {
    entry::Run(std::vector<std::string>(argv + 1, argv + argc));
    eng_vmt::ExitCode = 0;
  } catch (const eng_vmt::Failure& f) {
    eng_vmt::ExitCode = f.code;
  } catch (const std::bad_alloc&) {
    eng_vmt::ExitCode = eng_vmt::HeapOverflow;
  } catch (const std::exception&) {
    eng_vmt::ExitCode = eng_vmt::RangeCheck;
  }
  eng_vmt::ExitRoutine();
}
