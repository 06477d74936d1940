// Kalvento: a calendar generator started by a Paradox application with
// five parameters: call type, private directory, monitor type, sort order
// and run argument.
#include <malloc.h>

#include <exception>
#include <new>
#include <string>
#include <vector>

#include "base/failure.h"
#include "kalvento/endrun.h"
#include "kalvento/entry.h"
#include "units/interrupt.h"

int main(int argc, char** argv) {
  // The threads that read the tables and make the pages grow big buffers
  // and their heaps as a run goes: taken from the heap in big steps rather
  // than mapped one by one, they do not stop every thread of the process
  // for each change of its memory map.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  mallopt(M_TOP_PAD, 16 << 20);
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
