#include "units/dynlib.h"

#include <dlfcn.h>

#include <cstring>

namespace dynlib {

std::string Load(const char* file, std::initializer_list<Entry> table) {
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* error = ::dlerror();
    return std::string("cannot load ") + (error ? error : file);
  }
  for (const Entry& e : table) {
    void* address = ::dlsym(handle, e.name);
    if (!address) return std::string("cannot load ") + file + ": no " + e.name;
    // A function pointer has the size of a data pointer on every system dlsym serves.
    static_assert(sizeof address == sizeof(void (*)()));
    std::memcpy(e.slot, &address, sizeof address);
  }
  return "";
}

}  // namespace dynlib
