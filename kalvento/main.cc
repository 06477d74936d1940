// Kalvento: a calendar generator started by a Paradox application with
// five parameters: call type, private directory, monitor type, sort order
// and run argument.
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/failure.h"
#include "kalvento/endrun.h"
#include "kalvento/entry.h"
#include "units/interrupt.h"

int main(int argc, char** argv) {
  interrupt::Install();
  failure::Status end;
  try {
    entry::Run(std::vector<std::string>(argv + 1, argv + argc));
  } catch (const failure::Failure& f) {
    end = {f.code, f.message};
  } catch (const std::bad_alloc&) {
    end = {failure::HeapOverflow, ""};
  } catch (const std::exception&) {
    end = {failure::RangeCheck, ""};
  }
  endrun::ExitRoutine(end);
}
