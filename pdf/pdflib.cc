#include "pdf/pdflib.h"

#include "units/dynlib.h"

namespace pdflib {

// The libraries are loaded once for the process; so are their functions.
Api lib;

namespace {

// Loads the three libraries; empty, else why they could not be loaded.
std::string LoadAll() {
#define KV_PDF_TABLE(name) KV_DYNLIB_ENTRY(lib, name)
  std::string why = dynlib::Load("libcairo.so.2", {KV_CAIRO_FUNCTIONS(KV_PDF_TABLE)});
  if (why.empty()) why = dynlib::Load("libfontconfig.so.1", {KV_FONTCONFIG_FUNCTIONS(KV_PDF_TABLE)});
  if (why.empty()) why = dynlib::Load("libpaper.so.1", {KV_PAPER_FUNCTIONS(KV_PDF_TABLE)});
#undef KV_PDF_TABLE
  return why;
}

}  // namespace

const std::string& Load() {
  static const std::string failure = LoadAll();
  return failure;
}

}  // namespace pdflib
