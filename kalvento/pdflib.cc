#include "kalvento/pdflib.h"

#include <dlfcn.h>

namespace pdflib {

Api lib;

namespace {

// Opens library `file`; null with the reason in `why` when it cannot.
void* Open(const char* file, std::string& why) {
  void* handle = ::dlopen(file, RTLD_NOW | RTLD_LOCAL);
  if (handle) return handle;
  const char* error = ::dlerror();
  why = std::string("cannot load ") + (error ? error : file);
  return nullptr;
}

// Loads the functions; empty, else why they could not be loaded.
std::string LoadAll() {
  std::string why;
  void* handle = nullptr;
#define KV_PDF_LOAD(name)                                                           \
  lib.name = reinterpret_cast<decltype(lib.name)>(::dlsym(handle, #name));          \
  if (!lib.name) return "cannot load " #name;
  if (!(handle = Open("libcairo.so.2", why))) return why;
  KV_CAIRO_FUNCTIONS(KV_PDF_LOAD)
  if (!(handle = Open("libfontconfig.so.1", why))) return why;
  KV_FONTCONFIG_FUNCTIONS(KV_PDF_LOAD)
  if (!(handle = Open("libpaper.so.1", why))) return why;
  KV_PAPER_FUNCTIONS(KV_PDF_LOAD)
#undef KV_PDF_LOAD
  return "";
}

}  // namespace

const std::string& Load() {
  // The static runs LoadAll on the first call only; a failure is remembered and not tried again.
  static const std::string failure = LoadAll();
  return failure;
}

}  // namespace pdflib
