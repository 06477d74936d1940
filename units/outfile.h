// Output text files and devices (calendar files, output file, printer port)
// with every write checked: a failure ends the run with its failure code.
#pragma once

#include <string>
#include <string_view>


// An output text file or device, opened by name.
struct OutFile {
  std::string Name;
  int Fd = -1;
  bool Device = false;  // a printer device, FIFO or socket: written line by line
  std::string Buf;      // bytes not yet written
};

namespace outfile {

// Creates (truncates) the regular file `f.Name` for writing; a name that
// is a directory, FIFO or device ends the run (access denied).
void Create(OutFile& f);
// Appends `text`, and CR LF when `endLine`.
void Write(OutFile& f, std::string_view text, bool endLine);
// Write that gives the errno of a failed write (0 on success) instead of
// ending the run; after a failure the rest of the buffer stays unwritten.
int TryWrite(OutFile& f, std::string_view text, bool endLine);
// Writes what is buffered; the errno of a failure, 0 on success. A port
// opened non-blocking that takes nothing for 20 seconds fails with EAGAIN.
int TryFlush(OutFile& f);
// Closes the file and drops what is buffered, ignoring any failure.
void Abandon(OutFile& f);
// Writes what is buffered and closes the file; a closed file is left alone.
void Close(OutFile& f);
// Writes what is buffered of an open file, as far as the disk allows, and
// leaves it open; never ends the run (the failure path uses it). A device
// is left as it is.
void FlushBuffered(OutFile& f);
// True while the file is open.
bool IsOpen(const OutFile& f);

}  // namespace outfile
