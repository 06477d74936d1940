#include "pdf/pdflib.h"

#include "units/dynlib.h"

namespace pdflib {

// The libraries are loaded once for the process; so are their functions.
Api lib;

namespace {

#define KV_PDF_TABLE(name) KV_DYNLIB_ENTRY(lib, name)

// Loads the three libraries; empty, else why they could not be loaded.
std::string LoadAll() {
  std::string why = dynlib::Load("libcairo.so.2", {KV_CAIRO_FUNCTIONS(KV_PDF_TABLE)});
  if (why.empty()) why = dynlib::Load("libfontconfig.so.1", {KV_FONTCONFIG_FUNCTIONS(KV_PDF_TABLE)});
  if (why.empty()) why = LoadPaper();
  return why;
}

}  // namespace

const std::string& Load() {
  static const std::string failure = LoadAll();
  return failure;
}

const std::string& LoadPaper() {
  static const std::string failure = dynlib::Load("libpaper.so.1", {KV_PAPER_FUNCTIONS(KV_PDF_TABLE)});
  return failure;
}

#undef KV_PDF_TABLE

}  // namespace pdflib
