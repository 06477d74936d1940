/*
 * Loads shared libraries through dlopen, resolving symbols at once so that a missing one fails the
 * load, not a later call.
 */
#include "units/dynlib.h"

#include <dlfcn.h>

namespace dynlib {

void* Open(const char* file, std::string& why) {
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle) return handle;
  const char* error = ::dlerror();
  why = std::string("cannot load ") + (error ? error : file);
  return nullptr;
}

void* Function(void* handle, const char* name) { return ::dlsym(handle, name); }

}  // namespace dynlib
