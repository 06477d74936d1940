// Where a command's text goes: standard output for "-", else a file made
// whole: written under a temporary name beside it and renamed into place
// only when the command succeeds; a signal that ends the command removes it.
#pragma once

#include <cstdio>
#include <string>

namespace output {

// An output being written.
struct Output {
  std::string path;  // "-" for standard output
  std::string tmp;   // the temporary file, empty for standard output
  int slot = -1;     // its record for the signal handler (temporaries)
  std::FILE* file = nullptr;
  bool failed = false;
};

// Starts output to `path`; false with a message when it cannot be created.
bool Open(const std::string& path, Output& out, std::string& error);
// Appends `text`.
void Write(Output& out, const std::string& text);
// Ends the output: when `keep`, flushes it and puts the file in place;
// otherwise removes the temporary file. False with a message when writing failed.
bool Close(Output& out, bool keep, std::string& error);

}  // namespace output
