// Output text files and devices (calendar files, output file, printer port)
// with every write checked: a failure ends the run with its failure code.
// Each is a target of base/target.h: a regular file replaced whole when it
// is closed, a device or FIFO written in place.
#pragma once

#include <string>
#include <string_view>

#include "base/failure.h"
#include "base/target.h"

// An output text file or device, opened by name.
struct OutFile {
  std::string Name;
  target::Sink Sink;
  bool Device = false;  // a printer device or FIFO: written line by line
  std::string Buf;      // bytes not yet written
};

namespace outfile {

// Opens `name` into `f` by the rule of target.h with a printer port's
// rules (never waiting; a device that takes nothing for 20 seconds fails);
// code 0 or the failure and its cause.
failure::Status Open(const std::string& name, OutFile& f);
// Opens the file `f.Name` for writing; a failure ends the run.
void Create(OutFile& f);
// Appends `text`, and CR LF when `endLine`.
void Write(OutFile& f, std::string_view text, bool endLine);
// Write that gives the errno of a failed write (0 on success) instead of
// ending the run; after a failure the rest of the buffer stays unwritten.
int TryWrite(OutFile& f, std::string_view text, bool endLine);
// Writes what is buffered; the errno of a failure, 0 on success. A port
// that takes nothing for 20 seconds fails with EAGAIN.
int TryFlush(OutFile& f);
// Drops what is buffered and the file: a regular file keeps its old
// contents, a device is closed.
void Abandon(OutFile& f);
// Writes what is buffered and puts the file in place (a device: closes
// it); a failure ends the run. A closed file is left alone.
void Close(OutFile& f);
// Writes what is buffered of an open file, as far as the disk allows, and
// puts it in place, so that it holds the lines made so far; never ends the
// run (the failure path uses it). A file that cannot be written out keeps
// its old contents; a device is left as it is.
void Keep(OutFile& f);
// True while the file is open.
bool IsOpen(const OutFile& f);

}  // namespace outfile
