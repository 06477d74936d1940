#include "pdf/pdflib.h"

#include "units/dynlib.h"

namespace pdflib {

Api lib;

namespace {

// Loads the functions; empty, else why they could not be loaded.
std::string LoadAll() {
  std::string why;
  void* handle = nullptr;
#define KV_PDF_LOAD(name)                                                           \
  lib.name = reinterpret_cast<decltype(lib.name)>(dynlib::Function(handle, #name)); \
  if (!lib.name) return "cannot load " #name;
  if (!(handle = dynlib::Open("libcairo.so.2", why))) return why;
  KV_CAIRO_FUNCTIONS(KV_PDF_LOAD)
  if (!(handle = dynlib::Open("libfontconfig.so.1", why))) return why;
  KV_FONTCONFIG_FUNCTIONS(KV_PDF_LOAD)
  if (!(handle = dynlib::Open("libpaper.so.1", why))) return why;
  KV_PAPER_FUNCTIONS(KV_PDF_LOAD)
#undef KV_PDF_LOAD
  return "";
}

}  // namespace

const std::string& Load() {
  static const std::string failure = LoadAll();
  return failure;
}

}  // namespace pdflib
