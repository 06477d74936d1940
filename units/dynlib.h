// Libraries loaded on first use, so that a run that never prints through
// them does not pay for loading them at its start.
#pragma once

#include <string>

namespace dynlib {

// Opens shared library `file`; null, with "cannot load ..." and the
// loader's reason in `why`, when it cannot be loaded.
void* Open(const char* file, std::string& why);
// The address of function `name` in library `handle`; null when it has none.
void* Function(void* handle, const char* name);

}  // namespace dynlib
