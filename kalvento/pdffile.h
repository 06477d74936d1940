// The file a PDF is written to: a temporary file beside the target,
// renamed to the target once it is whole, removed otherwise.
#pragma once

#include <cstddef>
#include <string>

#include "units/eng_vmt.h"

namespace pdffile {

// A PDF being written.
struct Output {
  std::string path;  // the temporary file; empty once renamed
  int fd = -1;
  std::string buf;   // bytes not yet written
  int err = 0;       // errno of the first failed write
  ~Output();         // closes and removes a file not renamed
};

// Creates the temporary file for `target` in its directory; errno on failure.
int Create(const std::string& target, Output& f);
// Appends bytes; after a failed write they are dropped (f.err tells).
void Append(Output& f, const char* data, std::size_t length);
// Writes the rest, syncs and closes the file and renames it to `target`;
// 0, or errno with the kind of call that failed in `call`.
int Commit(Output& f, const std::string& target, eng_vmt::Io& call);

}  // namespace pdffile
