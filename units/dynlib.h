// Libraries loaded on first use, so that a run that never prints through
// them does not pay for loading them at its start.
#pragma once

#include <initializer_list>
#include <string>

namespace dynlib {

// One function of a library to look up: its name, and the function
// pointer (of that function's type) that receives its address.
struct Entry {
  const char* name;
  void* slot;
};

// Opens shared library `file` and fills the slot of every entry of
// `table`. Empty when all are found; else why not ("cannot load ..." with
// the loader's reason, or the library and the function it lacks).
std::string Load(const char* file, std::initializer_list<Entry> table);

}  // namespace dynlib

// The entry of function `name` whose pointer is api.name.
#define KV_DYNLIB_ENTRY(api, name) dynlib::Entry{#name, &api.name},
